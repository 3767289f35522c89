#!/usr/bin/env bash
# Whole-process benchmark: times the real program on the benchmark pictures
# with the answers piped in, side by side in the same run with the floor a
# user's machine sets for the same work (the three-second pause, reading the
# bitmap and writing a file of the script's size to the same disk), and with
# potrace tracing the same 1-bit pictures. Then runs the in-process
# benchmarks. Needs Google Benchmark (libbenchmark-dev) and potrace.
set -euo pipefail
need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v potrace >/dev/null || need+=(potrace)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update && apt-get install -y "${need[@]}"
fi
src=$(cd "$(dirname "$0")/.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPIXTRACE_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target pixtrace make_pictures pipeline_bench -j"$(nproc)" >/dev/null

work="$build/pictures"
mkdir -p "$work"
cd "$work"
[ -f logo-16000.bmp ] || "$build/bench/make_pictures" >/dev/null

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
divide() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

# work: the time beyond the three-second pause, the program's and the
# floor's (reading the bitmap, writing the same bytes).
printf '%-18s %8s %8s %6s %8s %8s %6s %8s %10s %8s\n' picture program floor ratio work \
  floorwork ratio potrace script_MB peak_MB
for picture in logo-2000 logo-16000 checker-4000 noise-4000 eightbit-4000; do
  rm -f BMP.SCR
  start=$(now)
  /usr/bin/time -f %M -o time.txt "$build/pixtrace" >/dev/null <<< "$picture.bmp
SJ

16
0"
  end=$(now)
  program=$(seconds "$start" "$end")
  peak=$(divide "$(cat time.txt)" 1024)
  size=$(stat -c %s BMP.SCR)
  mv BMP.SCR script.copy
  sync
  # The floor: the pause, reading the bitmap, writing as many bytes.
  start=$(now)
  sleep 3
  cat "$picture.bmp" >/dev/null
  cat script.copy > floor.out
  end=$(now)
  floor=$(seconds "$start" "$end")
  rm -f floor.out script.copy
  trace="-"
  if [[ $picture != eightbit-* ]]; then
    # potrace traces 1-bit pictures only; on a checkerboard it runs for
    # minutes, so it gets a minute at most.
    start=$(now)
    if timeout 60 potrace -s -o trace.svg "$picture.bmp"; then
      end=$(now)
      trace=$(printf '%.3f' "$(seconds "$start" "$end")")
    else
      trace=">60"
    fi
    rm -f trace.svg
  fi
  work=$(seconds 3 "$program")
  floorWork=$(seconds 3 "$floor")
  printf '%-18s %8.3f %8.3f %6.3f %8.3f %8.3f %6.2f %8s %10.1f %8.1f\n' "$picture" "$program" \
    "$floor" "$(divide "$program" "$floor")" "$work" "$floorWork" "$(divide "$work" "$floorWork")" \
    "$trace" "$(divide "$size" 1000000)" "$peak"
done

echo
"$build/bench/pipeline_bench" --benchmark_counters_tabular=true
