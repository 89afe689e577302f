#!/usr/bin/env bash
# Elevation-source benchmarks, run by hand (never by ctest):
#
#   bench/sources/run_bench.sh [DATA_DIR] [rounds]
#
# Makes the test data in DATA_DIR (default /tmp/orogena-bench) on first use, then in one run:
# the readers alone (bench_sources: a 1 x 1 degree area, a whole tile against a plain read
# plus byte swap of it, the 140 mesh files of the default GSI area), and the whole process:
# the batch host importing the default area at 50 x 50 from the tile, against gdalwarp
# averaging the same tile into the same 50 x 50 grid (GDAL reads the tile as EHdr through an
# .HDR written beside a link to it). Whole-process figures are medians of wall times.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-/tmp/orogena-bench}
rounds=${2:-11}
bin="$root/build/bin"
cmake --build "$root/build" -j2 --target bench_sources modeler orogena >/dev/null

"$bin/bench_sources" "$data" "$rounds"

# ---- GDAL's copy of the tile --------------------------------------------------------------
mkdir -p "$data/gdal" "$data/empty"
ln -f "$data/dem/E140N40.DEM" "$data/gdal/E140N40.DEM"
cat >"$data/gdal/E140N40.HDR" <<'HDR'
BYTEORDER M
LAYOUT BIL
NROWS 6000
NCOLS 4800
NBANDS 1
NBITS 16
PIXELTYPE SIGNEDINT
BANDROWBYTES 9600
TOTALROWBYTES 9600
BANDGAPBYTES 0
NODATA -9999
ULXMAP 140.00416666666667
ULYMAP 39.99583333333333
XDIM 0.00833333333333333
YDIM 0.00833333333333333
HDR

# ---- Scripts for the batch host: the default area (140 52 16 E, 38 13 15 N, 1 x 1 degree) --
cat >"$data/import.txt" <<SCRIPT
run
set "Data Type" "USGS DEM"
set Data Directory $data/dem/
press OK
SCRIPT
cat >"$data/cancel.txt" <<SCRIPT
run
press Cancel
SCRIPT

median_ms() {
  python3 - "$rounds" "$@" <<'PY'
import statistics, subprocess, sys, time
rounds, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for i in range(rounds + 1):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - t)
print("%.1f" % (statistics.median(times[1:]) * 1000))
PY
}

cd "$data"  # the host reads the preview files from its working directory
host_cancel=$(median_ms "$bin/modeler" --batch "$data/cancel.txt")
host_import=$(median_ms "$bin/modeler" --batch "$data/import.txt")
gdal=$(median_ms gdalwarp -q -overwrite -r average \
  -te 140.37111111111111 37.720833333333333 141.37111111111111 38.720833333333333 -ts 50 50 \
  "$data/gdal/E140N40.DEM" "$data/gdal/out.tif")
echo "whole process, medians of $rounds:"
echo "  modeler --batch, panel cancelled (no reading): $host_cancel ms"
echo "  modeler --batch, default area from the tile:  $host_import ms"
echo "  gdalwarp -r average, same area at 50 x 50:     $gdal ms"
python3 -c "print('  gdalwarp / modeler import = %.2f' % ($gdal / $host_import))"
