#!/usr/bin/env bash
# The same imports by the Linux host and by modeler.exe under Wine, on the same sample data:
# the .obj, .mtl and texture of a GTOPO30 and a GSI area in "PROJECTION" mode are the same
# bytes; a geocentric .glb, whose sines come from each platform's maths library, agrees to one
# unit in the last place of every float.
#   compare_imports.sh LINUX_BIN WINDOWS_BIN WINE
set -euo pipefail
linux=$1
windows=$2
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux/make-sample-data" --out "$work/data" --tiles E100N40 --gsi-area 140.5 38.5 1 1 >/dev/null
mkdir -p "$work/linux" "$work/windows"

imports=(
  "gtopo30|$work/data/gtopo30|100.5 35.5|4 3|120 90"
  "gsi|$work/data/gsi|140.9 38.9|0.5 0.5|60 60"
)
failed=0
for entry in "${imports[@]}"; do
  IFS='|' read -r type dir center size grid <<<"$entry"
  for mode in projection geocentric; do
    ext=obj
    [ "$mode" = geocentric ] && ext=glb
    name="$type-$mode"
    run() {  # HOST OUTPUT-FOLDER
      local folder=$dir
      # Windows gets the GSI folder as Windows spells it: a drive and backslashes.
      [ "$1" = windows ] && [ "$type" = gsi ] && folder="Z:${dir//\//\\}\\"
      (cd "$2" && "${@:3}" import --type "$type" --dir "$folder" --center $center --size $size \
        --grid $grid --mode "$mode" --option "Output vertex color=1" \
        --option "Output texture=1" --option "Texture File=$name.bmp" \
        --option "Texture resolution=256" --save "$name.$ext" -q)
    }
    run linux "$work/linux" "$linux/modeler"
    run windows "$work/windows" "$wine" "$windows/modeler.exe"
    for f in "$name.$ext" "$name.bmp" $([ "$ext" = obj ] && echo "$name.mtl"); do
      if [ ! -s "$work/windows/$f" ]; then
        echo "FAIL $f: modeler.exe wrote nothing"
        failed=1
      elif [ "${f##*.}" = mtl ]; then
        # The texture is named by its absolute path, which is each system's own.
        if ! cmp <(sed 's|^map_Kd .*/|map_Kd |' "$work/linux/$f") \
                 <(sed 's|^map_Kd .*/|map_Kd |' "$work/windows/$f"); then
          echo "FAIL $f differs"
          failed=1
        else
          echo "same $f but for the texture's folder"
        fi
      elif [ "${f##*.}" = glb ]; then
        python3 "$(dirname "$0")/glb_ulps.py" "$work/linux/$f" "$work/windows/$f" || failed=1
      elif ! cmp "$work/linux/$f" "$work/windows/$f"; then
        echo "FAIL $f differs"
        failed=1
      else
        echo "same $f ($(stat -c %s "$work/linux/$f") bytes)"
      fi
    done
  done
done
# The preview maps of Vistamap's batch driver.
"$linux/vistamap-batch" --folder "$work/data/gtopo30" --type "USGS DEM" \
  --output "$work/linux/preview.raw" -q
"$wine" "$windows/vistamap-batch.exe" --folder "$work/data/gtopo30" --type "USGS DEM" \
  --output "$work/windows/preview.raw" -q
if cmp "$work/linux/preview.raw" "$work/windows/preview.raw"; then
  echo "same preview.raw"
else
  echo "FAIL the GTOPO30 preview differs"
  failed=1
fi
exit $failed
