#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need, when missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libx11-dev libblkid-dev
  libtinygltf-dev nlohmann-json3-dev libstb-dev libtinyobjloader-dev
  libnetcdf-dev ferret-datasets
  xvfb xauth xfonts-base fonts-dejavu-core xdotool imagemagick x11-apps gdal-bin
  libgl-dev
  libgl1-mesa-dri
  libepoxy-dev
  libglm-dev
  fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
