; line 4 (G86X20Y10I0Z3): the pocket has no infeeds (D word missing or 0)
G71
G00 X50 Y50 Z1
G86 X20 Y10 I0 Z3
M30
