#!/bin/sh
# Makes the Debian package corvida_VERSION_ARCH.deb in build/package/ (or
# $CORVIDA_BUILD_DIR/package/) from the README's build, and checks it with lintian.
#   sh scripts/package.sh            build (when needed), package, lintian
#   CORVIDA_LINTIAN=0 sh scripts/package.sh   without lintian
# The build directory is reused as it is; only what changed is built again.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${CORVIDA_BUILD_DIR:-build}"
[ -f "$BUILD_DIR/CPackConfig.cmake" ] || sh scripts/build.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake --build "$BUILD_DIR" -j "$(nproc)"
rm -f "$BUILD_DIR"/package/corvida_*.deb
mkdir -p "$BUILD_DIR/package"
(cd "$BUILD_DIR" && cpack -G DEB -C RelWithDebInfo > package/cpack.log 2>&1 ||
  { cat package/cpack.log; exit 1; })
deb=$(ls "$BUILD_DIR"/package/corvida_*.deb)
echo "package: $deb"
if [ "${CORVIDA_LINTIAN:-1}" != 0 ]; then
  # Errors fail the run; warnings and notes are printed (packaging/README.md explains those
  # that remain).
  lintian --fail-on error --tag-display-limit 0 "$deb"
fi
