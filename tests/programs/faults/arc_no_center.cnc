; line 3 (G02X30Y20R1): the radius is too small for the chord: the arc has no centre
G00X10Y20Z0
G02X30Y20R1
G01X40Y20
M02
