#!/usr/bin/env bash
# Whole-process benchmark, one command: bench/run.sh [RUNS [PROGRAM]]
# (PROGRAM: another build of pixtrace to time, for a table before a change;
# by default the release build made here)
#
# Times the real program on the benchmark pictures in whole-image mode and
# in line-by-line mode (pushed there by an address space limit), each figure
# the median of RUNS runs (default 5) after one warm-up run:
#   floor    the least a process can do for the same picture: start, read
#            the bitmap from the page cache, write as many bytes as the
#            script has to a fresh file (bench/floor_probe)
#   options  a conversion by options (no pause), the script to a fresh file;
#            "-" while the program has no options
#   dialog   the dialog with the answers piped in, its time beyond the
#            three-second pause (BMP.SCR removed before each run)
#   potrace  `potrace -s` on the same 1-bit picture, once, a minute at most
# and each ratio is that time over the floor. Then runs the in-process
# benchmarks. Needs Google Benchmark (libbenchmark-dev) and potrace.
set -euo pipefail
runs=${1:-5}
program=${2:-}
need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v potrace >/dev/null || need+=(potrace)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update && apt-get install -y "${need[@]}"
fi
src=$(cd "$(dirname "$0")/.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPIXTRACE_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target pixtrace make_pictures pipeline_bench floor_probe time_runs \
  -j"$(nproc)" >/dev/null

work="$build/pictures"
mkdir -p "$work"
cd "$work"
[ -f eightbit-4000.bmp ] || "$build/bench/make_pictures" >/dev/null

[ -n "$program" ] && program=$(realpath "$program")
[ -n "$program" ] || program="$build/pixtrace"
time_runs="$build/bench/time_runs"
# Removes every run's output and writes dirty pages back before the next.
clean='rm -f BMP.SCR options.scr floor.out; sync'
# Below the whole-image grid of every picture, above what line by line needs.
lineByLineLimitKib=20000
hasOptions=0
if "$program" --scale 1 --unit mil --layer 16 --no-mirror --value 0 --quiet --output options.scr \
    logo-2000.bmp </dev/null >/dev/null 2>&1 && [ -f options.scr ]; then
  hasOptions=1
fi
rm -f options.scr

# Prints "WALL WORK PEAK_MIB" of the medians, or "timeout".
timed() { "$time_runs" --runs "$runs" --prepare "$clean" "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.1f", a * 1000 }'; }

printf '%-14s %-12s %9s %9s %6s %9s %6s %9s %6s %9s %8s %8s\n' picture mode floor_ms \
  options_ms ratio dialog_ms ratio potrace_ms ratio script_MB opt_MiB dlg_MiB
for picture in logo-2000 logo-16000 checker-4000 noise-4000 eightbit-4000; do
  printf '%s\nSJ\n\n16\n0\n' "$picture.bmp" >answers.txt
  trace="-"
  if [[ $picture != eightbit-* ]]; then
    # potrace traces 1-bit pictures only; on a checkerboard it runs for
    # minutes, so it gets a minute at most.
    result=$("$time_runs" --runs 1 --warmup 0 --timeout 60 --prepare "$clean" -- \
      potrace -s -o trace.svg "$picture.bmp")
    trace=$([ "$result" = timeout ] && echo ">60000" || ms "${result%% *}")
    rm -f trace.svg
  fi
  for mode in whole-image line-by-line; do
    limit=()
    [ $mode = line-by-line ] && limit=(--limit-as "$lineByLineLimitKib")
    read -r _ dialog dialogPeak < <(timed --stdin answers.txt --pause-until 'Pfad\Dateiname' \
      "${limit[@]}" -- "$program")
    # The last run's script stays.
    size=$(stat -c %s BMP.SCR)
    mv BMP.SCR dialog.scr
    read -r floor _ _ < <(timed -- "$build/bench/floor_probe" "$picture.bmp" "$size" floor.out)
    options="-" optionsRatio="-" optionsPeak="-"
    if [ $hasOptions = 1 ]; then
      read -r options _ optionsPeak < <(timed "${limit[@]}" -- "$program" --scale 1 \
        --layer 16 --no-mirror --value 0 --quiet --output options.scr "$picture.bmp")
      optionsRatio=$(ratio "$options" "$floor")
      cmp -s dialog.scr options.scr || echo "$picture $mode: the options' script is not the dialog's" >&2
      options=$(ms "$options")
    fi
    traceRatio="-"
    case $trace in
      -) ;;
      ">"*) traceRatio=">$(ratio "${trace#>}" "$(ms "$floor")")" ;;
      *) traceRatio=$(ratio "$trace" "$(ms "$floor")") ;;
    esac
    printf '%-14s %-12s %9s %9s %6s %9s %6s %9s %6s %9.1f %8s %8s\n' "$picture" $mode \
      "$(ms "$floor")" "$options" "$optionsRatio" "$(ms "$dialog")" "$(ratio "$dialog" "$floor")" \
      "$trace" "$traceRatio" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$optionsPeak" \
      "$dialogPeak"
  done
done
rm -f BMP.SCR dialog.scr options.scr floor.out answers.txt

# The preview. --view of the noise picture's script (scale 1 mil, whole-image
# mode) as PNG: MB of script per second and peak memory, medians of RUNS.
# With options, a conversion of each picture with and without --preview PNG:
# what the preview adds to the conversion.
echo
printf 'noise-4000.bmp\nSJ\n\n16\n0\n' >answers.txt
"$program" <answers.txt >/dev/null
mv BMP.SCR noise.scr
read -r view _ viewPeak < <("$time_runs" --runs "$runs" --prepare 'rm -f noise.png; sync' -- \
  "$program" --view noise.scr --preview noise.png --quiet)
printf '%-40s %9s ms %8s MB/s %6s MiB\n' "--view noise-4000 script as PNG" "$(ms "$view")" \
  "$(awk -v s="$(stat -c %s noise.scr)" -v t="$view" 'BEGIN { printf "%.0f", s / 1e6 / t }')" "$viewPeak"
rm -f noise.scr noise.png answers.txt
# Scripts of a few KB whose preview would grow with shapes times picture
# area: large circles beside one rectangle a millionth of a micrometre high,
# which makes the raster 8192 pixels wide with 15 x 15 samples a pixel; 20
# circles on one layer, and one circle on each of 254 layers.
awk 'BEGIN { print "GRID MIC;"; print "RECT (0 0) (1 0.000001);"
  for (i = 0; i < 20; i++) printf "CIRCLE (%d 0) (%d 0);\n", i * 1000, i * 1000 + 100000 }' >c20.scr
awk 'BEGIN { print "GRID MIC;"; print "RECT (0 0) (1 0.000001);"
  for (l = 1; l < 255; l++) printf "LAYER %d;\nCIRCLE (%d %d) (%d %d);\n", l, l * 500, l * 300,
    l * 500 + 100000, l * 300 }' >c254.scr
for script in c20 c254; do
  read -r view _ viewPeak < <("$time_runs" --runs "$runs" --prepare 'rm -f hostile.png' -- \
    "$program" --view "$script.scr" --preview hostile.png --quiet)
  printf '%-40s %9s ms %6s MiB\n' "--view $script.scr ($(stat -c %s "$script.scr") bytes) as PNG" \
    "$(ms "$view")" "$viewPeak"
done
rm -f c20.scr c254.scr hostile.png
if [ $hasOptions = 1 ]; then
  printf '%-14s %12s %12s %7s\n' picture convert_ms +preview_ms added
  for picture in logo-2000 logo-16000 checker-4000 noise-4000 eightbit-4000; do
    read -r plain _ _ < <(timed -- "$program" --scale 1 --unit mil --layer 16 --no-mirror --value 0 --quiet \
      --output options.scr "$picture.bmp")
    read -r both _ _ < <(timed --prepare "$clean; rm -f preview.png" -- "$program" --scale 1 \
      --unit mil --layer 16 --no-mirror --value 0 --quiet --output options.scr --preview preview.png \
      "$picture.bmp")
    printf '%-14s %12s %12s %7s\n' "$picture" "$(ms "$plain")" "$(ms "$both")" \
      "$(awk -v a="$plain" -v b="$both" 'BEGIN { printf "%.0f%%", (b - a) / a * 100 }')"
  done
  rm -f options.scr preview.png
fi

echo
"$build/bench/pipeline_bench" --benchmark_counters_tabular=true
