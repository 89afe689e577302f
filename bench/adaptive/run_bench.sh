#!/usr/bin/env bash
# The adaptive mesh against the npm references, in one run: for each grid (512, 2048, 4096
# samples of 30" a side about 82 E 34 N - the Himalaya and the Tibetan plateau - or 92 E 44 N
# for 4096), our
# mesh pass alone (bench_adaptive), Delatin and Martini on the same grid (references.mjs, the
# packages pinned in package-lock.json), and our whole import (read, mesh, save as .glb) by
# `modeler import`; bounds 1, 5, 10 and 30 m. Then the 4096 x 4096 import of 34.2 x 34.2
# degrees about 85 E 30 N at 5 m. Times are medians of ROUNDS runs (default 3).
#
#   SIDES="512 2048" ROUNDS=3 bench/adaptive/run_bench.sh
#
# Needs build/ (RelWithDebInfo) and the sample tiles E060N40, E060N90, E100N40, E100N90 in
# sample-data/gtopo30 (SAMPLE_TILES=E060N40,E060N90,E100N40,E100N90 ./run.sh, or
# build/bin/make-sample-data).
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bin
tiles=sample-data/gtopo30
rounds=${ROUNDS:-3}
bounds=(1 5 10 30)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm ci --prefix bench/adaptive --no-audit --no-fund >/dev/null

# Median wall time in ms of a command run $rounds times.
median_ms() {
  local times=()
  for ((k = 0; k < rounds; k++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p"
}

import_glb() {  # SIDE-or-size CENTER... BOUND
  "$bin/modeler" import --type gtopo30 --dir "$tiles" "$@" --save "$work/import.glb" -q
}

for side in ${SIDES:-512 2048 4096}; do
  # All land in the sample data up to 2048; a 4096 window always holds some position without
  # data there (the Turpan depression, below sea level, is one), so that one has the fewest.
  if [ "$side" -le 2048 ]; then center="82 34" center_text="82E 34N"; else center="92 44" center_text="92E 44N"; fi
  echo "== $side x $side about $center_text"
  "$bin/bench_adaptive" "$tiles" $center "$side" "${bounds[@]}" --rounds "$rounds" \
    --grid "$work/grid.f32"
  node bench/adaptive/references.mjs "$work/grid.f32" "$side" "${bounds[@]}"
  size=$(awk -v s="$side" 'BEGIN { printf "%.6f", (s + 0.5) / 120 }')
  for b in "${bounds[@]}"; do
    ms=$(median_ms import_glb --center $center_text --size "$size" "$size" --grid "$side" "$side" \
      --max-error "$b")
    tri=$("$bin/modeler" import --type gtopo30 --dir "$tiles" --center $center_text \
      --size "$size" "$size" --grid "$side" "$side" --max-error "$b" \
      --save "$work/import.glb" | sed -n 's/.* points and \([0-9]*\) polygons.*/\1/p')
    printf 'import   %5d^2  %4s m  %9s ms whole process (read, mesh, save .glb)  %9s triangles\n' \
      "$side" "$b" "$ms" "$tri"
  done
done

echo "== 4096 x 4096 of 34.2 x 34.2 degrees about 85 E 30 N, 5 m, saved as .glb"
ms=$(median_ms import_glb --center 85E 30N --size 34.2 34.2 --grid 4096 4096 --max-error 5)
"$bin/modeler" import --type gtopo30 --dir "$tiles" --center 85E 30N --size 34.2 34.2 \
  --grid 4096 4096 --max-error 5 --save "$work/import.glb" 2>&1 | grep -E "imported|Adaptive|within"
echo "whole process: $ms ms (median of $rounds); a regular mesh of 4104 x 4104 has $((2 * 4103 * 4103)) triangles"
