#!/bin/sh
# Runs one fuzz target for a while from a writable copy of its seeds:
#   run-fuzzer.sh TARGET CORPUS_DIR SECONDS SEED...
# CORVIDA_FUZZ_INPUT_SECONDS is the per-input time limit (10 s when not set).
# A longer run for a developer: the same with more seconds, e.g.
#   sh tests/fuzz/run-fuzzer.sh build-asan/tests/fuzz/fuzz_project /tmp/c 3600 tests/data/project
set -eu
target=$1
corpus=$2
seconds=$3
shift 3
mkdir -p "$corpus"
for seed in "$@"; do
  if [ -d "$seed" ]; then
    find "$seed" -type f -size -256k -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
  elif [ -f "$seed" ]; then
    cp -n "$seed" "$corpus"/ 2>/dev/null || true
  fi
done
cd "$(dirname "$corpus")"
exec "$target" -max_total_time="$seconds" -timeout="${CORVIDA_FUZZ_INPUT_SECONDS:-10}" \
  -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$corpus"
