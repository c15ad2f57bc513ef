#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Nothing is downloaded from anywhere but the Debian archive.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format python3 python3-dateutil
  zlib1g-dev libgmp-dev libminizip-dev libsqlite3-dev libsecret-1-dev
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools qttools5-dev-tools
  libqt5svg5-dev libqt5webkit5-dev qtdeclarative5-dev
  libqt5sql5-sqlite libqt5xmlpatterns5-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-dejavu-core libxml2-utils
  media-types
  adwaita-icon-theme
  libjs-marked libjs-highlight.js libjs-mathjax
  qt5-image-formats-plugins
  poppler-utils valgrind
  xclip xdotool
  chromium
  gnome-keyring dbus-daemon dbus-bin
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
