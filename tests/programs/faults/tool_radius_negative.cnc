; line 4 (M06T-6): the tool radius must not be negative
G71
G01 X10 Y0 Z-1
M06 T-6
G01 X20 Y0 Z-1
M30
