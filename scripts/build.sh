#!/bin/sh
# Configures and builds Corvida in build/ (or $CORVIDA_BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${CORVIDA_BUILD_DIR:-build}"
# Paths relative to the clone: a fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
