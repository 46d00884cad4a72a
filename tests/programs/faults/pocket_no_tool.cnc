; line 5 (G86X20Y10I0D3Z3): the pocket needs a tool radius of at least one step
G71
M06 T0
G00 X50 Y50 Z1
G86 X20 Y10 I0 D3 Z3
M30
