‚
g70g91g00 x1 y1 z1g01 x0,5 y0,5 z-1g02 x1 y0 i0,5 j0g90g01 x0 y0 z1m30