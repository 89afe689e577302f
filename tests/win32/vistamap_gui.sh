#!/usr/bin/env bash
# vistamap.exe in native windows under Wine, on the run's X display: the main window and the
# progress window are drawn (checked in screenshots), and a GTOPO30 build made by real clicks
# and keys (xdotool) gives the same preview, byte for byte, as the Linux build's batch driver.
#   vistamap_gui.sh LINUX_BIN WINDOWS_BIN WINE [SCREENSHOT_FOLDER]
set -euo pipefail
linux=$1
windows=$2
wine=$3
shots=${4:-}
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$linux/make-sample-data" --out "$work/data" --tiles E100N40 --gsi-area 140.5 38.5 0.1 0.1 >/dev/null
"$linux/vistamap-batch" --folder "$work/data/gtopo30" --type "USGS DEM" \
  --output "$work/linux.raw" -q

fail() {
  echo "FAIL $*"
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  a window '$(xdotool getwindowname "$id")' $(xdotool getwindowgeometry "$id" | tail -1)"
  done
  exit 1
}

# The visible window of that title whose size is WxH: "ID X Y".
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ]; then
      echo "$id $X $Y"
      return 0
    fi
  done
  return 1
}

wait_window() {  # TITLE W H SECONDS
  local tries=$(($4 * 10))
  while [ "$tries" -gt 0 ]; do
    if found=$(find_window "$1" "$2" "$3"); then
      echo "$found"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# The number of distinct colours in a region of the screen, and how many of its pixels are
# of the colour given (as ImageMagick names it, "srgb(r,g,b)").
colours() { import -window root -crop "$1" +repage "$work/region.png" &&
  convert "$work/region.png" -format %k info:; }
share_of() { convert "$work/region.png" -fill black +opaque "$2" -fill white -opaque "$2" \
  -format "%[fx:int(mean*1000)]" info:; }

click() { xdotool mousemove --sync "$1" "$2" click 1; }
type_into() {  # X Y TEXT: replaces the edit's text as a user would
  click "$1" "$2"
  xdotool key --clearmodifiers End shift+Home BackSpace
  xdotool type --delay 5 "$3"
}

winpath() { echo "Z:$1"; }

(cd "$work" && exec "$wine" "$windows/vistamap.exe") &
pid=$!

# The main form: 318 x 206 client pixels (its 324 x 233 outer size less the frame).
main=$(wait_window Vistamap 318 206 60) || fail "the main window never showed"
read -r _ mx my <<<"$main"
sleep 0.5
[ -n "$shots" ] && import -window root -crop "318x206+$mx+$my" +repage "$shots/vistamap-main.png"
# Drawn: the face, the edits' white, the text; the two buttons and the group box frame.
n=$(colours "318x206+$mx+$my")
[ "$n" -ge 8 ] || fail "the main window shows $n colours only"
# The edits are white, not the unpainted black of a window that drew nothing.
colours "265x20+$((mx + 16))+$((my + 24))" >/dev/null
[ "$(share_of x 'srgb(255,255,255)')" -ge 500 ] || fail "the Data Folder edit is not drawn"

# The system's dialogs behind the two "..." buttons: each opens, and Esc closes it again.
dialog() {  # X Y TITLE
  local id= attempt
  # A click that lands while the window is taking the focus back from a dialog only
  # activates it: clicked again after a while.
  for attempt in 1 2 3; do
    click "$1" "$2"
    for _ in $(seq 100); do
      id=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "$id" ] && break
  done
  if [ -z "$id" ]; then
    [ -n "$shots" ] && import -window root "$shots/vistamap-no-dialog.png"
    fail "no '$3' dialog"
  fi
  sleep 0.5
  [ -n "$shots" ] && import -window "$id" "$shots/vistamap-$(echo "$3" | tr ' ' -).png"
  # One Esc only: a second one would reach the main window, whose Esc is Quit.
  xdotool key --window "$id" Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$3\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the '$3' dialog did not close"
}
dialog $((mx + 298)) $((my + 34)) "Browse for Folder"
dialog $((mx + 298)) $((my + 82)) "Save As"

type_into $((mx + 16 + 130)) $((my + 24 + 10)) "$(winpath "$work/data/gtopo30")"
# The output's folder, as Windows spells it; the data type then names the file in it
# (DEMPrev_GTOPO30.raw).
type_into $((mx + 16 + 130)) $((my + 72 + 10)) "$(winpath "$work/out/x.raw" | tr / '\\')"
mkdir -p "$work/out"
click $((mx + 168 + 8)) $((my + 120 + 8)) # USGS DEM
[ -n "$shots" ] && import -window root -crop "318x206+$mx+$my" +repage "$shots/vistamap-typed.png"
click $((mx + 88 + 52)) $((my + 152 + 16)) # Make

# The progress form: 326 x 101.
progress=$(wait_window Vistamap 326 101 60) || fail "the progress window never showed"
read -r _ px py <<<"$progress"
[ -n "$shots" ] && import -window root -crop "326x101+$px+$py" +repage "$shots/vistamap-progress.png"
n=$(colours "326x101+$px+$py")
[ "$n" -ge 4 ] || fail "the progress window shows $n colours only"

# The closing message, a system message box titled Vistamap; Enter answers it.
box=
for _ in $(seq 600); do
  for id in $(xdotool search --onlyvisible --name '^Vistamap$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    case "${WIDTH}x$HEIGHT" in 318x206 | 326x101) ;; *) box=$id ;; esac
  done
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no closing message"
[ -n "$shots" ] && import -window "$box" "$shots/vistamap-done.png"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return

out="$work/out/DEMPrev_GTOPO30.raw"
cmp "$work/linux.raw" "$out" || fail "the preview differs from the Linux build's"
echo "same preview ($(stat -c %s "$out") bytes)"

click $((mx + 200 + 52)) $((my + 152 + 16))  # Quit
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "Quit did not end the program"; fi
pid=
