; line 5 (G02X100Y0R10): the radius is too small for the chord: the arc has no centre
G71
G00 X0 Y0 Z1
G01 X0 Y0 Z-1
G02 X100 Y0 R10
G01 X0 Y0 Z-1
M30
