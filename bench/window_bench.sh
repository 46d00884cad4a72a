#!/usr/bin/env bash
# The window against the command line: runs each program in the real window under Xvfb (DRAW to
# the program's end, RUN mode, bench/window_run) and with cncsim-run at the window's drawing size,
# three times each, and prints the medians and their ratio as "name window_ms run_ms ratio".
#
#   bench/window_bench.sh BUILD_DIR PROGRAMS_DIR [NAME ...]   (default names: pocketjob contour100k)
#
# Environment: CNCSIM_RUN=path compares with that cncsim-run instead of the one in BUILD_DIR.
set -euo pipefail

build=$1 programs=$2
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(pocketjob contour100k)
run=${CNCSIM_RUN:-$build/cncsim-run}
window=$build/bench/window_run

median() { tr ',' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in "${names[@]}"; do
  file=$programs/$name.cnc
  line=$(xvfb-run -a -s "-screen 0 1280x900x24" "$window" --repeat 3 "$file" 2>/dev/null | grep '^width=')
  size=$(sed -n 's/^width=\([0-9]*\) height=\([0-9]*\).*/\1x\2/p' <<<"$line")
  window_ms=$(sed -n 's/.* ms=\([0-9,]*\).*/\1/p' <<<"$line" | median)
  times=""
  for _ in 1 2 3; do
    ms=$("$run" --size "$size" "$file" | sed -n 's/.*ms=\([0-9]*\).*/\1/p')
    times="$times${times:+,}$ms"
  done
  run_ms=$(median <<<"$times")
  awk -v n="$name" -v w="$window_ms" -v r="$run_ms" 'BEGIN {
    printf "%s %d %d %.2f\n", n, w, r, (r > 0 ? w / r : 0) }'
done
