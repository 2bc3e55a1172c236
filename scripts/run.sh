#!/bin/sh
# Installs what Corvida needs, builds it and starts it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
exec "${CORVIDA_BUILD_DIR:-build}/src/gui/corvida" "$@"
