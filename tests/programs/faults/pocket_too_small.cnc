; line 4 (G85R0.99D2Z4): the pocket radius is smaller than the tool radius
G71
G00 X50 Y50 Z1
G85 R0,99 D2 Z4
M30
