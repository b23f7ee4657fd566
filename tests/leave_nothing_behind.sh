#!/usr/bin/env bash
# Runs a test command and then checks that nothing it started is still running.
#
#   leave_nothing_behind.sh COMMAND [ARG...]
#
# Every process the command starts inherits PIKORAN_TEST_RUN, a mark of this run
# alone, also those that detach from their parent (a daemon, a bus's service), so
# what was running before, or runs beside for someone else, is never counted. A
# process still carrying the mark at the end is listed and ended (SIGTERM, then
# SIGKILL), and the run fails. Exits with the command's status otherwise.
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

export PIKORAN_TEST_RUN="$$-$(date +%s%N)"
"$@"
status=$?

# The marked processes but this shell (which was started before the mark), and
# zombies: they have ended already. grep runs without the mark, so it never finds itself.
left_over() {
    local file pid state
    for file in $(env -u PIKORAN_TEST_RUN grep -lzxF "PIKORAN_TEST_RUN=$PIKORAN_TEST_RUN" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] && continue
        state=$(awk '/^State:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || continue
        [ -n "$state" ] && [ "$state" != Z ] && echo "$pid"
    done
}

# The list is taken twice a moment apart, so a process that was just ending is not
# counted.
mapfile -t first < <(left_over)
if [ ${#first[@]} -gt 0 ]; then
    sleep 2
    mapfile -t pids < <(left_over)
    if [ ${#pids[@]} -gt 0 ]; then
        echo "FAIL: the tests left ${#pids[@]} process(es) running:"
        for pid in "${pids[@]}"; do
            printf '  %s %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)"
        done
        kill -TERM "${pids[@]}" 2>/dev/null
        sleep 2
        kill -KILL "${pids[@]}" 2>/dev/null
        exit 1
    fi
fi
exit "$status"
