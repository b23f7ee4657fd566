#!/usr/bin/env bash
# Plays a long random game (100,000 questions unless SOAK_QUESTIONS says otherwise)
# with every rule checked after each event, and shows that memory stays flat: the
# peak resident size after the first tenth of the questions and at the end.
#   SOAK_QUESTIONS=1000000 SOAK_SEED=7 scripts/soak.sh
# Builds only the core and its tests, optimised with asserts on, in build-soak/.
set -euo pipefail

cd "$(dirname "$0")/.."
QUESTIONS=${SOAK_QUESTIONS:-100000}
SEED=${SOAK_SEED:-20260601}
# More growth than this between the first tenth and the end counts as a leak.
ALLOWED_GROWTH_KB=${SOAK_ALLOWED_GROWTH_KB:-1024}

cmake -S . -B build-soak -G Ninja -DPIKORAN_CORE_ONLY=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
cmake --build build-soak --target core_tests -j "$(nproc)"

log=build-soak/soak.log
echo "== soak: $QUESTIONS questions, seed $SEED"
start=$(date +%s)
if ! PIKORAN_SOAK_QUESTIONS=$QUESTIONS PIKORAN_SOAK_SEED=$SEED \
    build-soak/tests/game/core_tests --gtest_filter='Soak.*' >"$log" 2>&1; then
  cat "$log" >&2
  echo "soak.sh: FAILED (seed $SEED)" >&2
  exit 1
fi
elapsed=$(( $(date +%s) - start ))
grep '^soak:' "$log"

# "soak: 10000 questions, 1234 events, VmHWM 3896 kB, VmRSS 3896 kB"
hwm() { sed -n 's/.*VmHWM \([0-9]*\) kB.*/\1/p'; }
first=$(grep -E '^soak: [0-9]+ questions' "$log" | head -1 | hwm)
last=$(grep -E '^soak: [0-9]+ questions' "$log" | tail -1 | hwm)
startkb=$(grep '^soak: start' "$log" | hwm)
echo "peak RSS: ${startkb} kB at the start, ${first} kB after the first tenth, ${last} kB at the end (${elapsed} s)"
if [ $(( last - first )) -gt "$ALLOWED_GROWTH_KB" ]; then
  echo "soak.sh: memory grew by $(( last - first )) kB after the first tenth" >&2
  exit 1
fi
echo "soak.sh: memory flat, every check held"
