#!/usr/bin/env bash
# Vistamap's GDAL RASTER preview against GDAL's own tools, run by hand (never by ctest):
#
#   bench/raster_preview/run_bench.sh [DATA_DIR] [rounds]
#
# Makes, on first use, two mosaics of DEFLATE-compressed, tiled GeoTIFFs with overviews at 3
# arc-seconds from the ETOPO5 relief (ferret-vis): 5 x 5 degrees in 25 tiles (36 million
# samples), and 10 x 10 degrees in 100 tiles (144 million). For each, in one run, the whole
# process: `vistamap-batch --type raster` building the 4096 x 4096 preview and its
# geo-reference, against `gdal_translate -outsize 4096 4096` of a VRT of the same folder (the
# VRT made beforehand, not timed). The commands take turns round by round, so that a busy
# machine slows them alike; figures are medians of wall times, the ratio taken in this run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-/tmp/orogena-preview-bench}
rounds=${2:-7}
bin="$root/build/bin"
etopo5=/usr/share/ferret-vis/data/etopo5.cdf
cmake --build "$root/build" -j4 --target vistamap-batch >/dev/null

# ---- The mosaics ------------------------------------------------------------------------------
make_mosaic() {  # folder west south degrees
  local dir=$1 west=$2 south=$3 side=$4
  [ -f "$dir.done" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  for ((i = 0; i < side; i++)); do
    for ((j = 0; j < side; j++)); do
      local w=$((west + i)) s=$((south + j))
      local name="$dir/N${s}E$(printf %03d "$w").tif"
      gdalwarp -q -r cubic -t_srs EPSG:4326 -te "$w" "$s" $((w + 1)) $((s + 1)) -ts 1200 1200 \
        -ot Int16 -dstnodata -32768 -co TILED=YES -co COMPRESS=DEFLATE "NETCDF:$etopo5:ROSE" "$name"
      gdaladdo -q -r average "$name" 2 4 8 16
    done
  done
  touch "$dir.done"
}
echo "== making the mosaics in $data (first run only)"
make_mosaic "$data/m5" 5 44 5
make_mosaic "$data/m10" 0 40 10

# ---- Timing -----------------------------------------------------------------------------------
now() { date +%s.%N; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
cores=$(nproc)
for set in m5 m10; do
  dir="$data/$set"
  gdalbuildvrt -q "$data/$set.vrt" "$dir"/*.tif
  ours=() theirs=()
  for ((r = 0; r < rounds; r++)); do
    t0=$(now)
    "$bin/vistamap-batch" -q --type raster --folder "$dir" --output "$data/$set-ours.raw"
    t1=$(now)
    gdal_translate -q -outsize 4096 4096 -of ENVI "$data/$set.vrt" "$data/$set-gdal.raw"
    t2=$(now)
    ours+=("$(echo "$t1 - $t0" | bc -l)")
    theirs+=("$(echo "$t2 - $t1" | bc -l)")
  done
  o=$(printf '%s\n' "${ours[@]}" | median)
  g=$(printf '%s\n' "${theirs[@]}" | median)
  samples=$(gdalinfo "$data/$set.vrt" | awk '/^Size is/ {gsub(",", ""); print $3 * $4}')
  printf '%s: %s samples, %d cores, median of %d\n' "$set" "$samples" "$cores" "$rounds"
  printf '  vistamap-batch --type raster          %6.3f s\n' "$o"
  printf '  gdal_translate -outsize 4096 4096 VRT %6.3f s\n' "$g"
  printf '  ratio %.2fx\n' "$(echo "$g / $o" | bc -l)"
done
