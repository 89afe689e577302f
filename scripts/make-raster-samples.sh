#!/usr/bin/env bash
# Writes the "GDAL RASTER" sample data with GDAL's own tools, from ETOPO5 (the real global
# relief Debian ships, 5 arc-minutes), into OUT (default sample-data/raster):
#   mosaic/alps_*.tif  four 5 x 5 degree tiles at 30", DEFLATE-compressed, tiled, with overviews
#   N46E007.hgt        an SRTM-style tile (1201 x 1201 samples, 3")
#   utm/alps_utm32.tif the western Alps in UTM zone 32 metres (500 m pixels)
# Resampled ETOPO5, not original SRTM or national data: the terrain is real, its detail is
# 5 arc-minutes. Files already there are kept.
set -euo pipefail
out=${1:-sample-data/raster}
etopo5=${ETOPO5:-/usr/share/ferret-vis/data/etopo5.cdf}
mkdir -p "$out/mosaic" "$out/utm"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The relief of the netCDF file as one raster in degrees (its longitudes run 0..360).
src="NETCDF:$etopo5:ROSE"
warp() { gdalwarp -q -overwrite -r cubicspline -ot Int16 -dstnodata -32768 "$@"; }

for tile in "4 42" "9 42" "4 47" "9 47"; do
  read -r w s <<<"$tile"
  name="$out/mosaic/alps_${w}e_${s}n.tif"
  [ -f "$name" ] && continue
  warp -t_srs EPSG:4326 -te "$w" "$s" $((w + 5)) $((s + 5)) -ts 600 600 \
    -co TILED=YES -co COMPRESS=DEFLATE -co PREDICTOR=2 "$src" "$tmp/tile.tif"
  gdaladdo -q -r average "$tmp/tile.tif" 2 4 8
  mv "$tmp/tile.tif" "$name"
done

if [ ! -f "$out/N46E007.hgt" ]; then
  # Samples on whole 3" positions: the tile's edges lie on its first and last samples.
  warp -t_srs EPSG:4326 -te 6.99958333333 45.99958333333 8.00041666667 47.00041666667 \
    -ts 1201 1201 "$src" "$tmp/hgt.tif"
  gdal_translate -q -of SRTMHGT "$tmp/hgt.tif" "$out/N46E007.hgt"
fi

if [ ! -f "$out/utm/alps_utm32.tif" ]; then
  # From the mosaic: PROJ takes the netCDF's 0..360 longitudes for another datum's.
  gdalbuildvrt -q "$tmp/mosaic.vrt" "$out"/mosaic/*.tif
  warp -srcnodata -32768 -t_srs EPSG:32632 -te 250000 5000000 450000 5200000 -tr 500 500 \
    -co TILED=YES -co COMPRESS=DEFLATE "$tmp/mosaic.vrt" "$out/utm/alps_utm32.tif"
fi
