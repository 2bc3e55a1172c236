#!/bin/sh
# Installs everything Corvida needs to build, run and test on Debian 12.
# Idempotent: packages already present are left alone. Run as root (or with sudo).
set -eu

PACKAGES="
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-image-formats-plugins qt6-translations-l10n
  libqt6opengl6-dev libgl-dev
  zlib1g-dev libmpv-dev libswscale-dev libavutil-dev
  vcdimager cdrdao mjpegtools
  ffmpeg libxml2-utils
  xvfb xauth x11-utils imagemagick
  shared-mime-info desktop-file-utils
  lintian appstream bash-completion man-db debootstrap
  fonts-dejavu-core
  procps util-linux
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $missing
fi
