; line 6 (G02X21Y20I0.5J0): tool radius larger than the arc radius
G00X10Y20Z0
G42
G01X10Y20
G01X20Y20
G02X21Y20I0.5J0
G40
M02
