#!/bin/sh
# Installs what Corvida needs, checks the format, builds with warnings as errors and runs every
# test, makes the Debian package from that build and checks it with lintian; then builds
# everything again with AddressSanitizer and UndefinedBehaviorSanitizer (clang, with the
# fuzz targets) in build-asan/ and runs the whole suite there, each fuzz target for
# CORVIDA_FUZZ_SECONDS (60). CORVIDA_SANITIZER_LANE=0 skips the second lane. Warnings are
# errors in the first lane (gcc); clang's own extra warnings do not stop the second.
# Arguments go to both ctest runs (e.g. -L unit).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/format-check.sh
sh scripts/build.sh -DCORVIDA_WERROR=ON
(cd "${CORVIDA_BUILD_DIR:-build}" && ctest --output-on-failure -j 2 "$@")
# The Debian package from the same build, checked by lintian.
sh scripts/package.sh

if [ "${CORVIDA_SANITIZER_LANE:-1}" != "0" ]; then
  CC=clang CXX=clang++ CORVIDA_BUILD_DIR="${CORVIDA_ASAN_BUILD_DIR:-build-asan}" \
    sh scripts/build.sh -DCORVIDA_WERROR=OFF -DCORVIDA_FUZZ=ON -DCORVIDA_BUILD_BENCH=OFF \
    -DCORVIDA_FUZZ_SECONDS="${CORVIDA_FUZZ_SECONDS:-60}"
  supp="$(pwd)/tests/sanitizers"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
  (cd "${CORVIDA_ASAN_BUILD_DIR:-build-asan}" && ctest --output-on-failure -j 2 "$@")
fi
