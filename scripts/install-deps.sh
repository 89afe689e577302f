#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need, when missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libx11-dev libblkid-dev
  libtinygltf-dev nlohmann-json3-dev libstb-dev libtinyobjloader-dev
  libnetcdf-dev ferret-datasets
  libcli11-dev
  mingw-w64 wine64 googletest
  xvfb xauth xfonts-base fonts-dejavu-core xdotool imagemagick x11-apps gdal-bin
  chromium
  admesh
  libiso9660-dev
  xorriso
  libgl-dev
  libgl1-mesa-dri
  libepoxy-dev
  libglm-dev
  fonts-dejavu-extra
  python3-pyproj python3-gdal python3-numpy
  lib3mf-dev
  prusa-slicer unzip
  libgdal-dev zlib1g-dev
)
# Node may come from elsewhere than Debian; Debian's npm only where there is none.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The npm packages of the real-client tests, at the versions tests/clients/package-lock.json pins.
clients="$(cd "$(dirname "$0")/.." && pwd)/tests/clients"
if [ ! -d "$clients/node_modules" ] || [ "$clients/package-lock.json" -nt "$clients/node_modules" ]; then
  npm ci --prefix "$clients" --no-audit --no-fund >/dev/null
fi
