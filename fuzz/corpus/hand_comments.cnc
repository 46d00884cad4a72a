; only comments

   ; blanks then comment
;

M02
