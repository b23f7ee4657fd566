#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one in turn.
#   scripts/fuzz.sh            each target for FUZZ_SECONDS (default 600) seconds
#   scripts/fuzz.sh --short    each target for about 15 seconds (make check-fuzz)
#   scripts/fuzz.sh game       only the named targets (problem_line problem_file record_file game)
# The seeds in fuzz/corpus/<target>/ stay as they are; what a run learns goes to
# build-fuzz/corpus/<target>/ and is reused by the next run. A crash, a broken check,
# a leak or a hang fails the script and leaves its input in build-fuzz/artifacts/<target>/.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${FUZZ_SECONDS:-600}
TARGETS=()
for arg in "$@"; do
  case "$arg" in
    --short) SECONDS_EACH=15 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) TARGETS+=("$arg") ;;
  esac
done
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(problem_line problem_file record_file game)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"

BUILD=$ROOT/build-fuzz
failed=()
for t in "${TARGETS[@]}"; do
  exe=$BUILD/fuzz/fuzz_$t
  seeds=$ROOT/fuzz/corpus/fuzz_$t
  work=$BUILD/corpus/fuzz_$t
  artifacts=$BUILD/artifacts/fuzz_$t
  [ -x "$exe" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
  mkdir -p "$work" "$artifacts"
  dict=()
  [ -f "$ROOT/fuzz/$t.dict" ] && dict=(-dict="$ROOT/fuzz/$t.dict")
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  log=$BUILD/fuzz_$t.log
  # -timeout: one input may take at most 10 s; a slower one counts as a hang.
  if "$exe" "$work" "$seeds" "${dict[@]}" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$log" | tail -2 || true
  else
    echo "fuzz_$t FAILED; log: $log" >&2
    grep -E 'ERROR|SUMMARY|^[a-z ]+: ' "$log" | head -20 >&2 || true
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}; inputs in $BUILD/artifacts/" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
