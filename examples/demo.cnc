; cncsim demo: a 100 x 60 mm plate with rounded corners and a notch,
; then a turned rectangular pocket and a circular pocket in it.
; Click a line in the program pane to see what it cut; click a cut to find its line.
;
; --- Set-up -----------------------------------------------------------------
; Millimetres, absolute coordinates. Every move states X, Y and Z:
; a word left out counts as 0, it is not kept from the block before.
G71
G90
M06 T6                  ; end mill, 6 mm diameter (radius 3 mm)
F300                    ; feed, mm/min
M03                     ; spindle on
;
; --- Outer contour ------------------------------------------------------------
; Clockwise around the plate, tool left of the path (G41): it stays outside the part.
; Approach above the work, then plunge beside the part, clear of it.
G00 X30 Y80 Z5
G01 X30 Y80 Z-2         ; plunge to depth beside the part
G41
G01 X30 Y70 Z-2         ; lead-in onto the contour: compensation builds up here
G01 X40 Y70 Z-2
G01 X102 Y70 Z-2        ; top edge
G02 X110 Y62 Z-2 I0 J-8 ; corner R8, centre given by I and J
G01 X110 Y18 Z-2        ; right edge
G02 X102 Y10 Z-2 I-8 J0
G01 X70 Y10 Z-2         ; bottom edge up to the notch
G03 X50 Y10 Z-2 R12     ; notch R12, given by its radius
G01 X18 Y10 Z-2
G02 X10 Y18 Z-2 I0 J8
G01 X10 Y62 Z-2         ; left edge
G02 X18 Y70 Z-2 I8 J0
G01 X50 Y70 Z-2         ; past the start, leaving in the same direction
; Lead-out: retract straight up at feed while still on the contour, only then
; switch compensation off and move away in rapid above the work.
G01 X50 Y70 Z5          ; retract clear of the work
G40
G00 X50 Y80 Z5
;
; --- Rectangular pocket -------------------------------------------------------
; 40 x 20 mm around (40, 45), turned by 15 degrees, 3 mm deep in three infeeds.
; A pocket is cut around the point where the tool stands. The way there is a
; G01 above the work: the preview follows G01 blocks only and draws the
; pocket's outline where the last one ended.
G01 X40 Y45 Z2
G86 X40 Y20 I15 D3 Z3   ; size X by Y, turned I degrees, D infeeds, Z depth
;
; --- Circular pocket ----------------------------------------------------------
; R12 around (85, 40), 3 mm deep in three infeeds; the pocket retracts at its end.
G01 X85 Y40 Z2
G85 R12 D3 Z3
G00 X85 Y40 Z5          ; clear above the work
;
; --- End ------------------------------------------------------------------------
M05                     ; spindle off
M30                     ; end of program
