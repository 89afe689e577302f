#!/usr/bin/env bash
# The "GDAL RASTER" import against gdalwarp, run by hand (never by ctest):
#
#   bench/raster/run_bench.sh [DATA_DIR] [rounds]
#
# Makes in DATA_DIR (default /tmp/orogena-bench-raster) on first use a 5 x 5 degree mosaic at
# 3 arc-seconds (four DEFLATE-compressed, tiled GeoTIFFs of 3000 x 3000 with overviews: 36
# million samples, resampled from ETOPO5), then times in turns, whole processes:
#   - `modeler import --type raster` of the whole 5 x 5 degrees at 512 x 512, saved as .glb;
#   - the reader alone (raster-dump), on every processor and on one;
#   - gdalwarp -ovr NONE -r average -multi -wo NUM_THREADS=ALL_CPUS onto the same 512 x 512
#     positions (its -te half a cell wider each side: its cells are centred where our grid's
#     points lie), reading every full-resolution sample as the import does.
# Figures are medians of wall times; the ratios are taken within this one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-/tmp/orogena-bench-raster}
rounds=${2:-7}
bin="$root/build/bin"
cmake --build "$root/build" -j4 --target modeler orogena orogena_gdal raster-dump >/dev/null

# ---- The mosaic -------------------------------------------------------------------------------
mosaic="$data/mosaic"
mkdir -p "$mosaic" "$data/out"
for tile in "6 44" "8.5 44" "6 46.5" "8.5 46.5"; do
  read -r w s <<<"$tile"
  name="$mosaic/m_${w}_${s}.tif"
  [ -f "$name" ] && continue
  e=$(python3 -c "print($w + 2.5)")
  n=$(python3 -c "print($s + 2.5)")
  gdalwarp -q -overwrite -t_srs EPSG:4326 -r cubicspline -ot Int16 -te "$w" "$s" "$e" "$n" \
    -ts 3000 3000 -co TILED=YES -co COMPRESS=DEFLATE -co PREDICTOR=2 \
    "NETCDF:/usr/share/ferret-vis/data/etopo5.cdf:ROSE" "$data/tile.tif"
  gdaladdo -q -r average "$data/tile.tif" 2 4 8 16
  mv "$data/tile.tif" "$name"
done

python3 - "$rounds" "$data" "$bin" <<'PY'
import glob, os, statistics, subprocess, sys, time

rounds, data, bin_dir = int(sys.argv[1]), sys.argv[2], sys.argv[3]
mosaic = os.path.join(data, "mosaic")
tiles = sorted(glob.glob(os.path.join(mosaic, "*.tif")))
w, s, e, n, size = 6.0, 44.0, 11.0, 49.0, 512
d = (e - w) / (size - 1)
warp = ["gdalwarp", "-q", "-overwrite", "-ovr", "NONE", "-r", "average", "-multi", "-wo",
        "NUM_THREADS=ALL_CPUS", "-te", repr(w - d / 2), repr(s - d / 2), repr(e + d / 2),
        repr(n + d / 2), "-ts", str(size), str(size)] + tiles + [os.path.join(data, "out/warp.tif")]
imp = [os.path.join(bin_dir, "modeler"), "import", "--type", "raster", "--dir", mosaic,
       "--bounds", "6", "44", "11", "49", "--grid", "512", "512", "-q",
       "--save", os.path.join(data, "out/import.glb")]
dump = [os.path.join(bin_dir, "raster-dump"), "raster", mosaic, "6", "11", "44", "49", "512", "512"]
cases = [("modeler import --type raster, 512 x 512 .glb", imp),
         ("the reader alone (raster-dump), all processors", dump + ["0"]),
         ("the reader alone (raster-dump), one thread", dump + ["1"]),
         ("gdalwarp -ovr NONE -r average -multi, ALL_CPUS", warp)]
times = {name: [] for name, _ in cases}
for r in range(rounds + 1):  # the first round warms the page cache and is dropped
    for name, cmd in cases:
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r > 0:
            times[name].append((time.perf_counter() - t) * 1000)
med = {k: statistics.median(v) for k, v in times.items()}
print("5 x 5 degrees at 3\" (%d samples) into 512 x 512, %d processors; medians of %d rounds:"
      % (len(tiles) * 3000 * 3000, len(os.sched_getaffinity(0)), rounds))
for name, _ in cases:
    print("  %-52s %8.1f ms" % (name, med[name]))
g = med["gdalwarp -ovr NONE -r average -multi, ALL_CPUS"]
print("ratios in this run:")
print("  gdalwarp / modeler import         = %.2f (goal >= 2 on 4+ cores, >= 1 on 2)"
      % (g / med["modeler import --type raster, 512 x 512 .glb"]))
print("  gdalwarp / reader alone           = %.2f" % (g / med["the reader alone (raster-dump), all processors"]))
print("  reader: one thread / all          = %.2f" % (med["the reader alone (raster-dump), one thread"]
                                                     / med["the reader alone (raster-dump), all processors"]))
PY
