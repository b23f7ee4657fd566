#!/usr/bin/env bash
# Runs the leak driver under valgrind's memcheck. Definitely lost blocks fail the
# run, and so does any memory error (a read after free as the window goes, say).
# Blocks that are still reachable at exit (the libraries' one-time caches) are
# counted in the summary but fail nothing.
#
#   run_valgrind.sh DRIVER SUPPRESSIONS [CUE_FOLDER]
#
# Exits 77 (skipped) when valgrind is missing; VALGRIND_LOG names a file to keep
# valgrind's report in (it goes to stderr otherwise).
set -euo pipefail

readonly SKIPPED=77
if [ $# -lt 2 ]; then
    echo "usage: $0 DRIVER SUPPRESSIONS [CUE_FOLDER]" >&2
    exit 2
fi
if ! command -v valgrind >/dev/null; then
    echo "SKIP: valgrind is not installed (scripts/setup.sh installs it)"
    exit $SKIPPED
fi
readonly DRIVER=$1 SUPPRESSIONS=$2
shift 2

log=()
if [ -n "${VALGRIND_LOG:-}" ]; then log=(--log-file="$VALGRIND_LOG"); fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=40 \
    --child-silent-after-fork=yes \
    --suppressions="$SUPPRESSIONS" "${log[@]}" "$DRIVER" "$@"
