#!/bin/sh
# Installs what Corvida needs, builds it with warnings as errors and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh -DCORVIDA_WERROR=ON
cd "${CORVIDA_BUILD_DIR:-build}"
ctest --output-on-failure -j 2 "$@"
