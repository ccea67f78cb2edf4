#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any further ones named as
# arguments (scripts/fuzz.sh adds clang and its compiler runtime), only those missing.
# Usage: scripts/packages.sh [extra-package...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblua5.1-0-dev libtolua++5.1-dev
  libogg-dev libvorbis-dev nlohmann-json3-dev libicu-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev libstb-dev
  libmpg123-dev libcurl4-openssl-dev libsodium-dev
  liblitehtml-dev  # draws the launcher's information page from its HTML
  fonts-dejavu-core fonts-ipafont-gothic xdg-utils xvfb xauth
  fonts-dejavu-extra  # the condensed faces the language document names for the interface
  libx11-dev libxtst-dev  # the pointer and focus under X; real X input in the display tests
  xdotool  # answers the game's own windows in the start-up test on a fresh display
  lame  # makes the MP3 fixtures of tests/data/sound
  libgl-dev libegl-dev libepoxy-dev  # the GL device: its headers and function loader
  libgl1-mesa-dri libegl-mesa0  # Mesa's drivers: the GL device's tests run on its llvmpipe
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
