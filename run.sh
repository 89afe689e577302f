#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes the sample data (cached in
# sample-data/), builds the preview maps with Vistamap, imports a Japanese area from GSI mesh
# files and an Alpine area from GTOPO30 tiles, and leaves meshes, textures and pictures in out/.
#
# The sample data is ETOPO5 (real 5-arc-minute relief) resampled into both formats, not
# original GTOPO30 or GSI data. SAMPLE_TILES=W020N90,E140N40 makes fewer tiles (default: all
# 33, about 1.8 GB, so that the preview is a whole world map).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh
echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
bin="$root/build/bin"
out="$root/out"
mkdir -p "$out"
made=()
missing=()
have() { [ -x "$bin/$1" ]; }

# --- Sample data ---------------------------------------------------------------------------
echo "== sample data (resampled ETOPO5, not original GTOPO30 or GSI data)"
# GSI mesh files for 4 x 4 degrees of Tohoku: the panel's default area and its surroundings.
"$bin/make-sample-data" --out sample-data --tiles "${SAMPLE_TILES:-all}" \
  --gsi-area 140.5 38.5 4 4
tiles="$root/sample-data/gtopo30"
gsi="$root/sample-data/gsi"
# Rasters for "GDAL RASTER", written with GDAL's tools from the same ETOPO5: a compressed,
# tiled GeoTIFF mosaic with overviews, an SRTM-style .hgt and a GeoTIFF in UTM metres.
./scripts/make-raster-samples.sh sample-data/raster
rasters="$root/sample-data/raster"

# --- Preview maps (Vistamap) ----------------------------------------------------------------
echo "== preview maps (Vistamap)"
if have vistamap-batch; then
  rm -f "$out/DEMPrev_GTOPO30.raw"
  if "$bin/vistamap-batch" --folder "$tiles" --type "USGS DEM" \
      --output "$out/DEMPrev_GTOPO30.raw" && [ -f "$out/DEMPrev_GTOPO30.raw" ]; then
    made+=("out/DEMPrev_GTOPO30.raw  the GTOPO30 preview map Orogena's canvas shows")
  else
    missing+=("GTOPO30 preview: vistamap-batch failed")
  fi
  # The GSI set comes on three discs, one folder each here; a symbolic link stands in for
  # the CD-ROM drive, and Vistamap asks for each disc in turn.
  answers=()
  for disc in 50M1 50M2 50M3; do
    if [ -d "$gsi/$disc" ]; then answers+=("ok:$gsi/$disc"); else answers+=(cancel); fi
  done
  drive="$out/cdrom"
  rm -f "$drive" "$out/DEMPrev_MEM50.raw"
  if "$bin/vistamap-batch" --folder "$drive/" --type "GSI MEM" --cdrom "$drive" \
      --discs "$(IFS=,; echo "${answers[*]}")" --output "$out/DEMPrev_MEM50.raw" &&
      [ -f "$out/DEMPrev_MEM50.raw" ]; then
    made+=("out/DEMPrev_MEM50.raw    the GSI preview map, read from the disc folders")
  else
    missing+=("GSI preview: vistamap-batch failed")
  fi
  rm -f "$drive"
  # The GDAL raster sample set's preview and its geo-reference (DEMPrev_GDAL.ref) beside it.
  raster_set=${raster_set:-$root/sample-data/raster}
  if [ -d "$raster_set" ]; then
    if "$bin/vistamap-batch" --folder "$raster_set" --type raster \
        --output "$out/DEMPrev_GDAL.raw" && [ -f "$out/DEMPrev_GDAL.ref" ]; then
      made+=("out/DEMPrev_GDAL.raw (+ .ref)  the GDAL raster preview map and its geo-reference")
    else
      missing+=("GDAL raster preview: vistamap-batch failed")
    fi
  fi
else
  missing+=("preview maps: vistamap-batch is not built yet")
fi

# --- Imports: modeler import types into Orogena's panel through the batch host -------------
echo "== imports (modeler import)"
# name|type|data folder|centre longitude, latitude|widths|grid|short label|title
imports=(
  "sendai-gsi|gsi|$gsi|140.871111|38.220833|1|1|50|50|Sendai (GSI)|Sendai and the Zao mountains (GSI 50 m mesh)"
  "alps-gtopo30|gtopo30|$tiles|8.5|46.3|6|3|120|60|Alps (GTOPO30)|The Alps (GTOPO30 tiles)"
  "alps-raster|raster|$rasters|8.5|46.3|5|3|256|150|Alps (GDAL raster)|The Alps through GDAL (GeoTIFF mosaic, .hgt, UTM GeoTIFF)"
)
imported=()
if have modeler && [ -f "$bin/orogena.so" ]; then
  for entry in "${imports[@]}"; do
    IFS='|' read -r name type dir lon lat w h cols rows label title <<<"$entry"
    ok=1
    for ext in obj glb stl; do
      # Orogena reads the preview maps from the host's current directory: out/.
      if ! (cd "$out" && "$bin/modeler" import --type "$type" --dir "$dir" \
              --center "$lon" "$lat" --size "$w" "$h" --grid "$cols" "$rows" \
              --option "Output vertex color=1" --option "Output texture=1" \
              --option "Texture File=$out/$name.bmp" \
              --option "Texture resolution=512" --save "$out/$name.$ext"); then
        ok=0
        break
      fi
    done
    if [ "$ok" = 1 ]; then
      made+=("out/$name.obj (+ .mtl), .glb, .stl  mesh: $title")
      [ -f "$out/$name.bmp" ] && made+=("out/$name.bmp  its texture")
      imported+=("$entry")
    else
      missing+=("import $name: modeler import failed")
    fi
  done
else
  missing+=("imports: the modeler host or the Orogena module is not built yet")
fi

# True ground scale: Iceland in the LOCAL mode (the flat map draws it 2.3 times too wide).
local_made=0
if have modeler && [ -f "$bin/orogena.so" ]; then
  if (cd "$out" && "$bin/modeler" import -q --type gtopo30 --dir "$tiles" --center -18.75 64.9 \
        --size 11 5 --grid 220 100 --mode local --option "Output vertex color=1" \
        --save "$out/iceland-local.obj"); then
    made+=("out/iceland-local.obj (+ .mtl)  Iceland in true ground metres (LOCAL mode)")
    local_made=1
  else
    missing+=("import iceland-local: modeler import failed")
  fi
fi

# --- Print files: the Alps 150 mm long, heights x10, as an STL and a 3MF of four bands -----
echo "== print files (modeler import --print-size)"
if have modeler && [ -f "$bin/orogena.so" ]; then
  printed=1
  for ext in stl 3mf; do
    bands=()
    [ "$ext" = 3mf ] && bands=(--bands 4)
    if ! (cd "$out" && "$bin/modeler" import -q --type gtopo30 --dir "$tiles" --center 8.5 46.3 \
            --size 6 3 --grid 120 60 --option "Output vertex color=1" --exaggeration 10 \
            --print-size 150 "${bands[@]}" --save "$out/alps-print.$ext"); then
      printed=0
    fi
  done
  if [ "$printed" = 1 ]; then
    made+=("out/alps-print.stl, .3mf  the Alps to print: 150 mm long, heights x10, 2 mm base; the 3MF in four elevation bands")
  else
    missing+=("print files: modeler import failed")
  fi
fi

# --- Pictures --------------------------------------------------------------------------------
echo "== pictures"
if have render-preview && [ -f "$out/DEMPrev_GTOPO30.raw" ]; then
  areas=()
  for entry in "${imports[@]}"; do
    IFS='|' read -r name type dir lon lat w h cols rows label title <<<"$entry"
    areas+=(--area "$label" "$lon" "$lat" "$w" "$h")
  done
  "$bin/render-preview" --preview "$out/DEMPrev_GTOPO30.raw" --out "$out/preview-gtopo30.png" \
    --title "GTOPO30 preview map built by Vistamap (sample data: resampled ETOPO5)" "${areas[@]}" \
    >/dev/null
  made+=("out/preview-gtopo30.png  the preview map with the imported areas outlined")
else
  missing+=("preview picture: no GTOPO30 preview map")
fi
if have render-preview && [ -f "$out/DEMPrev_MEM50.raw" ]; then
  areas=()
  for entry in "${imports[@]}"; do
    IFS='|' read -r name type dir lon lat w h cols rows label title <<<"$entry"
    [ "$type" = gsi ] && areas+=(--area "$label" "$lon" "$lat" "$w" "$h")
  done
  "$bin/render-preview" --type gsi --preview "$out/DEMPrev_MEM50.raw" \
    --out "$out/preview-gsi.png" "${areas[@]}" --window 136.5 144.5 35.8 41.2 \
    --title "GSI preview map built by Vistamap, around the sample mesh files" >/dev/null
  made+=("out/preview-gsi.png  the GSI preview map, the imported area outlined")
fi
if have render-mesh; then
  for entry in "${imported[@]}"; do
    IFS='|' read -r name type dir lon lat w h cols rows label title <<<"$entry"
    "$bin/render-mesh" --obj "$out/$name.obj" --out "$out/$name.png" --title "$title" >/dev/null
    made+=("out/$name.png  a shaded view of the mesh")
  done
  if [ "$local_made" = 1 ]; then
    "$bin/render-mesh" --obj "$out/iceland-local.obj" --out "$out/iceland-local.png" \
      --title "Iceland, LOCAL mode (true ground metres)" >/dev/null
    made+=("out/iceland-local.png  a shaded view of it")
  fi
fi

if have render-mesh && have print-parts-obj && [ -f "$out/alps-print.3mf" ]; then
  "$bin/print-parts-obj" --3mf "$out/alps-print.3mf" --obj "$out/alps-print-parts.obj" >/dev/null
  "$bin/render-mesh" --obj "$out/alps-print-parts.obj" --out "$out/alps-print.png" --mm \
    --exaggeration 1 --size 1200x700 \
    --title "The Alps as a 150 mm .3mf: four elevation bands, heights x10" >/dev/null
  rm -f "$out/alps-print-parts.obj"
  made+=("out/alps-print.png  the 3MF's bodies in their colours at printed size")
fi

# --- What there is ----------------------------------------------------------------------------
echo
echo "Made in $out:"
for line in "${made[@]}"; do echo "  $line"; done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Not available yet:"
  for line in "${missing[@]}"; do echo "  $line"; done
fi
echo "Sample data: $root/sample-data (resampled ETOPO5, not original GTOPO30 or GSI data)"
