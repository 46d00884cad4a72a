#!/usr/bin/env bash
# Fingerprints everything a run puts out, so that an optimisation can be shown to change nothing:
# for each case (a program with a set of options) the exit status, the summary line without its
# time, and SHA-256 sums of the run log, of the step stream (--steps) and of the picture (--png,
# decoded by bench/png_pixels, so that only what it shows counts, not how it was packed); then
# the same run without --steps must give the same exit status, log and PNG ("unwatched=same").
#
#   bench/compare_outputs.sh [-o DIGEST] [-c REFERENCE] [-q] CNCSIM_RUN PROGRAMS_DIR
#
# PROGRAMS_DIR holds the benchmark programs written by gen_programs (contour.cnc, pockets.cnc,
# million.cnc). The cases also cover examples/demo.cnc and the fixture programs under
# tests/programs with other sizes, radii and compensation sides. -q leaves out the three large
# programs. With -o the digest goes to DIGEST (otherwise stdout); with -c it is compared with
# REFERENCE (a digest written before) and the script exits 1 on any difference.
# Record a reference with the unchanged build, change the code, rebuild, check against it.
set -euo pipefail

out="" reference="" quick=0
while getopts "o:c:q" opt; do
  case $opt in
    o) out=$OPTARG ;;
    c) reference=$OPTARG ;;
    q) quick=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
  echo "usage: $0 [-o DIGEST] [-c REFERENCE] [-q] CNCSIM_RUN PROGRAMS_DIR" >&2
  exit 2
fi
run=$(realpath "$1")
programs=$(realpath "$2")
# The PNG decoder built next to cncsim-run (its build folder's bench/), or PNG_PIXELS.
pixels=${PNG_PIXELS:-$(dirname "$run")/bench/png_pixels}
[ -x "$pixels" ] || { echo "$0: no $pixels (build the target png_pixels, or set PNG_PIXELS)" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)

# The log names the program's path in its first record: the scratch folder is cut out of it, so
# digests made in different scratch folders compare.
work=$(mktemp -d "${TMPDIR:-/tmp}/cncsim-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

digest=$work/digest
: >"$digest"

# One case: NAME PROGRAM [cncsim-run options...]
run_case() {
  local name=$1 program=$2
  shift 2
  local dir=$work/$name
  mkdir -p "$dir"
  local base
  base=$(basename "$program" .cnc)
  cp "$program" "$dir/$base.cnc"
  local status=0 summary
  summary=$("$run" "$@" --png "$dir/out.png" --steps "$dir/out.steps" "$dir/$base.cnc" 2>"$dir/stderr") || status=$?
  summary=$(printf '%s' "$summary" | sed 's/ ms=[0-9]*//; s/ time_s=[0-9.a-z]*//')
  local log=-
  if [ -f "$dir/$base.LOG" ]; then
    log=$(sed "s|$dir/||" "$dir/$base.LOG" | sha256sum | cut -c1-16)
  fi
  local steps png
  steps=$(sha256sum <"$dir/out.steps" | cut -c1-16)
  png=$("$pixels" "$dir/out.png" | sha256sum | cut -c1-16)
  # Once more without the step stream: the run then takes the paths that no sink watches.
  local status2=0 log2=- png2
  "$run" "$@" --png "$dir/out2.png" "$dir/$base.cnc" >/dev/null 2>&1 || status2=$?
  if [ -f "$dir/$base.LOG" ]; then
    log2=$(sed "s|$dir/||" "$dir/$base.LOG" | sha256sum | cut -c1-16)
  fi
  png2=$("$pixels" "$dir/out2.png" | sha256sum | cut -c1-16)
  local alone=same
  if [ "$status2" != "$status" ] || [ "$log2" != "$log" ] || [ "$png2" != "$png" ]; then
    alone="DIFFERENT(exit=$status2,log=$log2,png=$png2)"
  fi
  printf '%-32s exit=%s %s log=%s steps=%s png=%s unwatched=%s\n' "$name" "$status" "$summary" "$log" "$steps" \
    "$png" "$alone" | tee -a "$digest" >&2
  rm -rf "$dir"
}

if [ $quick -eq 0 ]; then
  run_case contour "$programs/contour.cnc"
  run_case pockets "$programs/pockets.cnc"
  run_case million "$programs/million.cnc"
  run_case pockets-400x300-r15 "$programs/pockets.cnc" --size 400x300 --radius 15
fi
run_case demo "$src/examples/demo.cnc"
run_case demo-links-400x300-r30 "$src/examples/demo.cnc" --comp links --size 400x300 --radius 30
run_case demo-rechts-1600x900-r55 "$src/examples/demo.cnc" --comp rechts --size 1600x900 --radius 55
run_case demo-37x23-r0 "$src/examples/demo.cnc" --size 37x23 --radius 0
for p in "$src"/tests/programs/*/*.cnc; do
  name=$(basename "$(dirname "$p")")-$(basename "$p" .cnc)
  run_case "$name" "$p" --max-steps 20000000
  run_case "$name-links-640x480-r25" "$p" --comp links --size 640x480 --radius 25 --max-steps 20000000
done

if [ -n "$out" ]; then cp "$digest" "$out"; fi
if [ -n "$reference" ]; then
  # Only the cases both have: -q leaves some out, and fixtures added since the reference was made
  # have nothing to compare with (they are listed).
  awk 'NR == FNR { ran[$1] = 1; next } ran[$1]' "$digest" "$reference" >"$work/expected"
  awk 'NR == FNR { had[$1] = 1; next } had[$1]' "$reference" "$digest" >"$work/compared"
  awk 'NR == FNR { had[$1] = 1; next } !had[$1] { print "not in the reference: " $1 }' "$reference" "$digest" >&2
  if diff "$work/expected" "$work/compared" >&2; then
    echo "identical: $(wc -l <"$work/compared") cases" >&2
  else
    echo "DIFFERENT from $reference" >&2
    exit 1
  fi
fi
