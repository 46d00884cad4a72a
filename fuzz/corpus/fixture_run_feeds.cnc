; Spindel, Vorschub und Eilgang
M03
F150
g00 x10 y0 z1   ; anfahren
G01X10Y0Z-1
G01X20Y0Z-1
G01X20Y10Z-1
G00X20Y10Z5
G00X0Y0Z5
M05
M30
