#!/usr/bin/env bash
# The GSI discs in CD-ROM drives, as Windows sees them: two Wine drives of the CD-ROM kind
# (GetDriveTypeW) with the discs' volume labels (GetVolumeInformationW). vistamap-batch.exe
# finds each disc by its label and builds the same preview, byte for byte, as the Linux build
# reading the same disc folders through its stand-in drive.
#   gsi_discs.sh LINUX_BIN WINDOWS_BIN WINE
set -euo pipefail
linux=$1
windows=$2
wine=$3
work=$(mktemp -d)
# A prefix of its own: its drives are changed, and its server restarted to see them.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$linux/make-sample-data" --out "$work/data" --tiles none --gsi-area 140.5 38.5 0.5 0.5 >/dev/null
discs="$work/data/gsi"
[ -d "$discs/50M1" ] && [ -d "$discs/50M2" ] || { echo "FAIL the sample area spans no two discs"; exit 1; }

"$wine" wineboot -i >/dev/null 2>&1
letter=d
for disc in 50M1 50M2; do
  ln -s "$discs/$disc" "$WINEPREFIX/dosdevices/$letter:"
  echo "$disc" >"$discs/$disc/.windows-label"  # how Wine gives a folder drive its label
  "$wine" reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /t REG_SZ /d cdrom /f >/dev/null 2>&1
  letter=e
done
"$wineserver" -k
"$wineserver" -w

ln -s "$discs/50M1" "$work/cdrom"
"$linux/vistamap-batch" --folder "$work/cdrom/" --type gsi --cdrom "$work/cdrom" -q \
  --discs "ok:$discs/50M1,ok:$discs/50M2,cancel" --output "$work/linux.raw"
# Each disc is asked for once; the third, which is in no drive, is then skipped.
"$wine" "$windows/vistamap-batch.exe" --folder 'D:/' --type gsi -q --output "Z:$work/windows.raw" \
  2>"$work/err.txt" || { cat "$work/err.txt"; echo "FAIL vistamap-batch.exe"; exit 1; }
cmp "$work/linux.raw" "$work/windows.raw" || { echo "FAIL the GSI previews differ"; exit 1; }
echo "same GSI preview from the discs in drives D: and E:"
