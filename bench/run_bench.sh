#!/usr/bin/env bash
# The benchmark in one command: builds in Release (its own build folder), writes the large
# programs, runs cncsim-run on each under /usr/bin/time -v (the pocket job and the short contour
# also with and without the stock, side by side), measures the bare three-axis Bresenham
# loop of stepping_bench in the same run, times loading, fit and preview of the million-line program
# apart, times the window against cncsim-run under Xvfb (bench/window_bench.sh, when xvfb-run and
# the window are there), and prints the figures as Markdown tables, with the targets each must meet.
#
#   bench/run_bench.sh [BUILD_DIR]        (default: build-bench next to this repository's sources)
#
# Environment: CNCSIM_RUN=path runs that cncsim-run instead of the one built here (to measure an
# older build against the same programs); JOBS (default: the number of cores) for the build.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
jobs=${JOBS:-$(nproc)}
programs=$build/programs

say() { echo "$@" >&2; }

say "== building in $build (Release)"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCNCSIM_BENCH=ON >"$build.cmake.log" 2>&1 ||
  { cat "$build.cmake.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target cncsim-run gen_programs gen_iso_program stepping_bench run_phases_bench \
  program_load_bench stock_job_bench >"$build.build.log" 2>&1 || { tail -40 "$build.build.log" >&2; exit 1; }
window=0
if command -v xvfb-run >/dev/null && cmake --build "$build" -j "$jobs" --target window_run >>"$build.build.log" 2>&1; then
  window=1
fi
run=${CNCSIM_RUN:-$build/cncsim-run}

say "== writing the programs into $programs"
rm -rf "$programs"
"$build/bench/gen_programs" "$programs" >&2

# The bare loop: the median of five repetitions, in steps per second; measured before the
# programs and again after the timed runs (a shared machine's speed drifts), and the mean of the
# two taken.
bare_loop() {
  say "== bare Bresenham reference (stepping_bench)"
  "$build/bench/stepping_bench" --benchmark_filter='BM_BareBresenham$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"?$/ { print int($7) }'
}
bare_before=$(bare_loop)
[ -n "$bare_before" ] || { say "no figure from stepping_bench"; exit 1; }

# One program: "name lines bytes steps blocks run_ms wall_s rss_kb status cpu_s".
# measure NAME [FILE [OPTION...]]: FILE defaults to $programs/NAME.cnc; the options go to cncsim-run.
measure() {
  local name=$1 file=${2:-$programs/$1.cnc}
  shift $(($# < 2 ? $# : 2))
  local out=$build/$name.out timing=$build/$name.time status=0
  say "== cncsim-run $name"
  /usr/bin/time -v "$run" "$@" --png "$programs/$name.png" "$file" >"$out" 2>"$timing" || status=$?
  local lines bytes steps blocks ms wall rss
  lines=$(wc -l <"$file")
  bytes=$(stat -c %s "$file")
  steps=$(sed -n 's/.*steps=\([0-9]*\).*/\1/p' "$out")
  blocks=$(sed -n 's/.*blocks=\([0-9]*\).*/\1/p' "$out")
  ms=$(sed -n 's/.*ms=\([0-9]*\).*/\1/p' "$out")
  # "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:01.23"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
    for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$timing")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$timing")
  # The process's processor time (user + system): on a shared machine the wall clock also counts
  # the time others had the cores.
  cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' "$timing")
  echo "$name $lines $bytes ${steps:-0} ${blocks:-0} ${ms:-0} ${wall:-0} ${rss:-0} $status ${cpu:-0}"
}

results=()
for p in contour pockets million pocketjob contour100k million_g01 rings; do
  results+=("$(measure "$p")")
done

# /usr/bin/time gives the wall clock in hundredths of a second, too coarse for the pocket job's
# whole process (about 0.05 s) and the rings' (about 0.25 s): their wall time is also taken from
# the clock in nanoseconds around each of seven runs, PNG included, and the median kept.
median_wall() {
  local name=$1 walls="" t0 t1
  say "== cncsim-run $name, wall clock of seven runs"
  for _ in 1 2 3 4 5 6 7; do
    t0=$(date +%s%N)
    "$run" --png "$programs/$name.png" "$programs/$name.cnc" >/dev/null
    t1=$(date +%s%N)
    walls="$walls$((t1 - t0))\n"
  done
  printf "$walls" | sort -n | awk '{ v[NR] = $1 } END { printf "%.4f", v[int((NR + 1) / 2)] / 1e9 }'
}
pocket_wall=$(median_wall pocketjob)
rings_wall=$(median_wall rings)
bare_after=$(bare_loop)
bare=$(( (bare_before + ${bare_after:-$bare_before}) / 2 ))

# The stock: the same program with and without a height map, one run of each in turn, seven times
# over, so that both see the same load of the machine; the medians of the run's own time (the
# summary's ms: DRAW, the stock's making and cutting included, the PNG files not) and of the
# process's processor time. "name ms_plain ms_stock cpu_plain cpu_stock".
stock_pair() {
  local name=$1 file=$programs/$1.cnc k plain="" stock="" cplain="" cstock=""
  say "== cncsim-run $name with and without --heightmap, alternating"
  for k in 1 2 3 4 5 6 7; do
    /usr/bin/time -f %U+%S -o "$build/$name.pt" "$run" "$file" >"$build/$name.pout"
    /usr/bin/time -f %U+%S -o "$build/$name.st" "$run" --heightmap "$build/$name.heightmap.png" "$file" \
      >"$build/$name.sout"
    plain="$plain$(sed -n 's/.*ms=\([0-9]*\).*/\1/p' "$build/$name.pout")\n"
    stock="$stock$(sed -n 's/.*ms=\([0-9]*\).*/\1/p' "$build/$name.sout")\n"
    cplain="$cplain$(tail -1 "$build/$name.pt" | awk -F+ '{ print $1 + $2 }')\n"
    cstock="$cstock$(tail -1 "$build/$name.st" | awk -F+ '{ print $1 + $2 }')\n"
  done
  median() { printf "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "$name $(median "$plain") $(median "$stock") $(median "$cplain") $(median "$cstock")"
}
stock_pairs=()
for p in pocketjob contour100k; do
  stock_pairs+=("$(stock_pair "$p")")
done
# The stock's own work on the pocket job, on one thread with nothing beside it (stock_job_bench:
# the run's calls recorded once and made again on a fresh stock): "make_ms cut_ms".
say "== the stock's own work on the pocket job (stock_job_bench)"
stock_own=$("$build/bench/stock_job_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /_median"?$/ { v[$1 ~ /MakeMap/ ? 1 : 2] = $3 }
  END { printf "%.1f %.1f", v[1], v[2] }')
say "== cncsim-run million with --heightmap (max RSS)"
/usr/bin/time -v "$run" --heightmap "$build/million.heightmap.png" --report "$build/million.report.json" \
  "$programs/million.cnc" >/dev/null 2>"$build/million.stock.time" || true
million_stock_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$build/million.stock.time")
million_map=$(sed -n 's/.*"width": \([0-9]*\).*/\1/p; s/.*"height": \([0-9]*\).*/\1/p' "$build/million.report.json" |
  tr '\n' ' ')
# The ISO dialect: the ISO twin of million.cnc (the same moves as ISO G-code with modal lines and
# parentheses comments, bench/iso_twin.py) against million.cnc itself; the generated 1,000,000-line
# ISO program (bench/gen_iso_program: modal lines, arcs by I/J and R, helices, drilling cycles,
# comments), its passes side by side over a plate of 320 x 200 mm with about million.cnc's motion a
# line; and the same program at full size with every pass from the origin (iso_dense: a workpiece 50 mm
# wide, eight times the motion, placed by --offset auto as its coordinates go below 0), for the
# cost of dense motion and of the auto offset's pre-scan. The independent interpreter gcode-toolpath
# (npm, installed into a scratch folder) reads the generated program and the twin, moves written
# out as bench/peer_moves.js does.
say "== the ISO dialect: million_iso.ngc, iso_generated.ngc, iso_dense.ngc"
python3 "$src/bench/iso_twin.py" "$programs/million.cnc" "$programs/million_iso.ngc"
"$build/bench/gen_iso_program" "$programs/iso_generated.ngc" >/dev/null
"$build/bench/gen_iso_program" "$programs/iso_dense.ngc" 1000000 1 origin >/dev/null
iso_results=()
iso_results+=("$(measure million_iso "$programs/million_iso.ngc")")
iso_results+=("$(measure iso_generated "$programs/iso_generated.ngc")")
iso_dense=$(measure iso_dense "$programs/iso_dense.ngc" --offset auto)
# peer_time FILE: "wall cpu rss_MB" of gcode-toolpath reading FILE, or nothing.
peer_time() {
  NODE_PATH="$peer_dir/node_modules" /usr/bin/time -v node "$src/bench/peer_moves.js" "$1" \
    >/dev/null 2>"$build/peer.time" && awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
      for (i = 1; i <= n; ++i) s = s * 60 + p[i]; w = s } /User time/ { u = $2 } /System time/ { y = $2 }
      /Maximum resident set size/ { r = $2 } END { printf "%.2f %.2f %.0f", w, u + y, r / 1024 }' "$build/peer.time"
}
peer=""
peer_twin=""
peer_dir=${PEER_SCRATCH:-/tmp/cncsim-peer}
if command -v node >/dev/null && command -v npm >/dev/null; then
  if [ -d "$peer_dir/node_modules/gcode-toolpath" ] ||
     npm install --prefix "$peer_dir" --no-audit --no-fund --silent gcode-toolpath >/dev/null 2>&1; then
    say "== gcode-toolpath reading iso_generated.ngc and million_iso.ngc"
    peer=$(peer_time "$programs/iso_generated.ngc" || true)
    peer_twin=$(peer_time "$programs/million_iso.ngc" || true)
  fi
fi

windows=""
if [ "$window" = 1 ]; then
  say "== the window against cncsim-run under Xvfb (window_bench.sh)"
  windows=$(CNCSIM_RUN=$run "$src/bench/window_bench.sh" "$build" "$programs" pocketjob contour100k || true)
fi

say "== phases of million.cnc (run_phases_bench, program_load_bench)"
phases=$("$build/bench/run_phases_bench" --program="$programs/million.cnc" \
  --benchmark_filter='BM_Load|BM_FitAndPreview' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); print $1, $3 }')
load_ms=$(awk '/BM_Load/ { printf "%.0f", $2 }' <<<"$phases")
fitprev_ms=$(awk '/BM_FitAndPreview/ { printf "%.0f", $2 }' <<<"$phases")
/usr/bin/time -v "$build/bench/program_load_bench" --load "$programs/million.cnc" >/dev/null 2>"$build/load.time"
load_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$build/load.time")
million_bytes=$(stat -c %s "$programs/million.cnc")

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "cncsim benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($cpu), load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo
echo "Bare three-axis Bresenham loop (stepping_bench BM_BareBresenham, median of 5, before and after" \
  "the timed runs): $(awk -v b="$bare" -v b0="$bare_before" -v b1="$bare_after" \
  'BEGIN { printf "%.0f M steps/s (%.0f and %.0f)", b / 1e6, b0 / 1e6, b1 / 1e6 }')"
echo
echo "| program | lines | steps | blocks | run (ms) | wall (s) | cpu (s) | steps/s | of bare loop | max RSS (MB) | exit |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for r in "${results[@]}"; do
  read -r name lines bytes steps blocks ms wall rss status cpu <<<"$r"
  awk -v n="$name" -v l="$lines" -v s="$steps" -v b="$blocks" -v ms="$ms" -v w="$wall" -v r="$rss" \
    -v st="$status" -v bare="$bare" -v cpu="$cpu" 'BEGIN {
      rate = 0; share = 0
      if (ms > 0) rate = s / (ms / 1000)
      if (rate > 0) share = bare / rate
      printf "| %s.cnc | %d | %d | %d | %d | %.2f | %.2f | %.1f M | 1/%.1f | %.1f | %d |\n",
        n, l, s, b, ms, w, cpu, rate / 1e6, share, r / 1024, st }'
done
echo
echo "run (ms): cncsim-run's own time for the whole DRAW (fit, preview, main pass with its log," \
  "closing preview); wall: the process under /usr/bin/time (loading and the PNG included); cpu: the" \
  "process's user + system time; steps/s = steps / run."
echo
echo "| million.cnc phase | figure |"
echo "|---|---:|"
echo "| loading (run_phases_bench BM_Load, median of 3) | $load_ms ms |"
awk -v r="$load_rss" -v b="$million_bytes" 'BEGIN {
  printf "| loading, max RSS of program_load_bench --load | %.1f MB = %.2f x the file (%.1f MB) |\n",
    r / 1024, r * 1024 / b, b / 1048576 }'
echo "| fit + first preview (BM_FitAndPreview, median of 3) | $fitprev_ms ms |"
echo
echo "| ISO dialect | lines | steps | blocks | run (ms) | wall (s) | cpu (s) | max RSS (MB) | exit |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for r in "${results[@]}" "${iso_results[@]}" "$iso_dense"; do
  read -r name lines bytes steps blocks ms wall rss status cpu <<<"$r"
  case "$name" in million|million_iso|iso_generated|iso_dense) ;; *) continue ;; esac
  awk -v n="$name" -v l="$lines" -v s="$steps" -v b="$blocks" -v ms="$ms" -v w="$wall" -v r="$rss" \
    -v st="$status" -v cpu="$cpu" 'BEGIN {
      printf "| %s | %d | %d | %d | %d | %.2f | %.2f | %.1f | %d |\n", n, l, s, b, ms, w, cpu, r / 1024, st }'
done
if [ -n "$peer" ]; then
  read -r pw pc pr <<<"$peer"
  echo "| gcode-toolpath (node) reading iso_generated, moves written out | | | | | $pw | $pc | $pr | |"
  read -r pw pc pr <<<"$peer_twin"
  echo "| gcode-toolpath (node) reading million_iso, moves written out | | | | | $pw | $pc | $pr | |"
else
  echo "| gcode-toolpath: not measured (no node/npm, or the package could not be installed) | | | | | | | | |"
fi
echo
echo "million_iso is million.cnc's twin in ISO G-code (same moves; its Z counts steps of 0.01 mm)."
echo "iso_generated: the generated program, its passes side by side over a plate of 320 x 200 mm, about"
echo "million.cnc's motion a line. iso_dense: the same program at full size with every pass from the"
echo "origin (a workpiece 50 mm wide drawn with the 10 mm default tool, about 8 x million.cnc's steps),"
echo "run with --offset auto (whose pre-scan runs the program once more); no target."
if [ -n "$windows" ]; then
  echo
  echo "| window under Xvfb, RUN, DRAW to program end (median of 3) | window (ms) | cncsim-run (ms) | ratio |"
  echo "|---|---:|---:|---:|"
  while read -r name wms rms ratio; do
    echo "| $name.cnc | $wms | $rms | $ratio |"
  done <<<"$windows"
fi
echo
echo "| the stock (--heightmap), median of 7 alternating runs | run without (ms) | run with (ms) | added | cpu without (s) | cpu with (s) |"
echo "|---|---:|---:|---:|---:|---:|"
for r in "${stock_pairs[@]}"; do
  read -r name mp ms cp cs <<<"$r"
  awk -v n="$name" -v mp="$mp" -v ms="$ms" -v cp="$cp" -v cs="$cs" 'BEGIN {
    printf "| %s.cnc | %d | %d | %+.0f %% | %.3f | %.3f |\n", n, mp, ms, (ms / mp - 1) * 100, cp, cs }'
done
read -r own_make own_cut <<<"$stock_own"
echo
echo "The stock's own work on the pocket job, one thread with nothing beside it (stock_job_bench, median of 5):" \
  "making the map ${own_make:-?} ms, cutting ${own_cut:-?} ms. In a run it is done by the stock's thread while the" \
  "run goes on: the run waits for it at its end, and both share the machine's caches and memory."
million_plain_rss=""
for r in "${results[@]}"; do
  read -r name lines bytes steps blocks ms wall rss status cpu <<<"$r"
  [ "$name" = million ] && million_plain_rss=$rss
done
awk -v s="$million_stock_rss" -v p="$million_plain_rss" -v m="$million_map" 'BEGIN {
  split(m, wh, " ")
  printf "\nmillion.cnc with --heightmap: max RSS %.1f MB (%.1f MB without; map %d x %d cells, %.1f MB)\n",
    s / 1024, p / 1024, wh[1], wh[2], wh[1] * wh[2] * 2 / 1048576 }'
echo
echo "Targets:"
for r in "${results[@]}"; do
  read -r name lines bytes steps blocks ms wall rss status cpu <<<"$r"
  if [ "$name" = pocketjob ]; then
    # Whole process: the steps over the wall time of the process (loading, drawing, PNG included;
    # the median of seven runs timed in nanoseconds), and over its processor time, which the other
    # users of a shared machine do not inflate.
    awk -v s="$steps" -v w="$pocket_wall" -v c="$cpu" -v bare="$bare" 'BEGIN { verdict = "NOT met"
      if (s / w * 8 >= bare) verdict = "met"
      printf "- pocketjob.cnc whole process >= 1/8 of the bare loop: 1/%.1f by the wall clock (%.1f ms, median of 7; 1/%.1f by processor time)  %s\n",
        bare / (s / w), w * 1000, bare / (s / c), verdict }'
  fi
  if [ "$name" = contour100k ]; then
    awk -v ms="$ms" -v w="$wall" -v c="$cpu" 'BEGIN { verdict = "NOT met"
      if (w < 0.5) verdict = "met"
      printf "- contour100k.cnc whole process < 0.5 s: %.2f s (run %.2f s, processor %.2f s)  %s\n",
        w, ms / 1000, c, verdict }'
  fi
  if [ "$name" = rings ]; then
    # The goal holds at a bare-loop rate of 600 M steps/s: the time is scaled by the rate the bare
    # loop reached in this run.
    awk -v w="$rings_wall" -v c="$cpu" -v ms="$ms" -v bare="$bare" 'BEGIN { verdict = "NOT met"; scaled = w * bare / 600e6
      if (scaled <= 0.5) verdict = "met"
      printf "- rings.cnc (100 000 blocks, every corner an outside corner under G41) whole process <= 0.5 s at a bare loop of 600 M steps/s: %.3f s (median of 7), %.3f s scaled to 600 M steps/s (run %.2f s, processor %.2f s)  %s\n",
        w, scaled, ms / 1000, c, verdict }'
  fi
  if [ "$name" = million_g01 ]; then
    awk -v ms="$ms" -v w="$wall" -v c="$cpu" 'BEGIN { verdict = "NOT met"
      if (w < 1.5) verdict = "met"
      printf "- million_g01.cnc whole process, 110 MB log included, < 1.5 s: %.2f s (run %.2f s, processor %.2f s)  %s\n",
        w, ms / 1000, c, verdict }'
  fi
  if [ "$name" = pockets ]; then
    awk -v s="$steps" -v ms="$ms" -v bare="$bare" 'BEGIN { rate = s / (ms / 1000); verdict = "NOT met"
      if (rate * 10 >= bare) verdict = "met"
      printf "- pockets.cnc full run at 880x496 >= 1/10 of the bare loop: 1/%.1f  %s\n", bare / rate, verdict }'
  fi
  if [ "$name" = million ]; then
    awk -v ms="$ms" -v w="$wall" 'BEGIN { verdict = "NOT met"
      if (w < 5) verdict = "met"
      printf "- million.cnc whole run, log included, < 5 s: run %.2f s, process %.2f s  %s\n",
        ms / 1000, w, verdict }'
  fi
done
for r in "${stock_pairs[@]}"; do
  read -r name mp ms cp cs <<<"$r"
  awk -v n="$name" -v mp="$mp" -v ms="$ms" 'BEGIN { verdict = "NOT met"; if (ms <= 1.5 * mp) verdict = "met"
    printf "- %s.cnc: the stock adds at most 50 %% to the run: %+.0f %% (%d ms against %d ms)  %s\n",
      n, (ms / mp - 1) * 100, ms, mp, verdict }'
done
awk -v s="$million_stock_rss" -v p="$million_plain_rss" 'BEGIN { verdict = "NOT met"
  if ((s - p) / 1024 <= 256) verdict = "met"
  printf "- million.cnc: the height map takes at most 256 MB: %.1f MB more than without (max RSS %.1f MB)  %s\n",
    (s - p) / 1024, s / 1024, verdict }'
# Field K (1-based) of million.cnc's result line: name lines bytes steps blocks ms wall rss status cpu.
# (A loop that ends on a failed test would stop the script under set -e: awk picks the line.)
million_field() { printf '%s\n' "${results[@]}" | awk -v k="$1" '$1 == "million" { print $k }'; }
native_cpu=$(million_field 10)
native_ms=$(million_field 6)
native_steps=$(million_field 4)
for r in "${iso_results[@]}"; do
  read -r name lines bytes steps blocks ms wall rss status cpu <<<"$r"
  awk -v n="$name" -v c="$cpu" -v nc="$native_cpu" -v ms="$ms" -v nms="$native_ms" -v st="$steps" \
    -v nst="$native_steps" 'BEGIN { verdict = "NOT met"
    if (c <= 1.5 * nc) verdict = "met"
    printf "- %s.ngc (ISO) within 1.5 x million.cnc: processor %.2f x (%.2f s / %.2f s), run %.2f x, steps %.2f x, processor per step %.2f x  %s\n",
      n, c / nc, c, nc, ms / nms, st / nst, (c / st) / (nc / nst), verdict }'
done
awk -v l="$load_ms" -v r="$load_rss" -v b="$million_bytes" -v f="$fitprev_ms" 'BEGIN {
  v1 = "NOT met"; v2 = "NOT met"
  if (l < 2000 && r * 1024 < 3 * b) v1 = "met"
  if (f < 1000) v2 = "met"
  printf "- million.cnc loading < 2 s and < 3 x the file in memory: %.2f s, %.2f x  %s\n", l / 1000, r * 1024 / b, v1
  printf "- million.cnc fit + preview < 1 s: %.2f s  %s\n", f / 1000, v2 }'
if [ -n "$windows" ]; then
  while read -r name wms rms ratio; do
    awk -v n="$name" -v r="$ratio" 'BEGIN { verdict = "NOT met"; if (r <= 1.3) verdict = "met"
      printf "- window RUN on %s.cnc within 1.3 x cncsim-run: %.2f x  %s\n", n, r, verdict }'
  done <<<"$windows"
else
  echo "- window RUN within 1.3 x cncsim-run: not measured (no xvfb-run or no window build)"
fi
