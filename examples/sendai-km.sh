#!/usr/bin/env bash
# The area around Sendai given in kilometres (GSI only: the panel ghosts the km fields for
# GTOPO30), as a geocentric patch of the globe with heights five times exaggerated.
set -euo pipefail
cd "$(dirname "$0")/.."
build/bin/modeler import --type gsi --dir sample-data/gsi --center 140:52:16E 38:13:15N \
  --size 80km 120km --grid 100 100 --mode geocentric --scale 1 5 1 --save out/sendai-globe.obj
