#!/bin/sh
# Runs every native test executable of a build under valgrind memcheck and
# says, per executable, whether it had memory errors or leaks. A definite,
# indirect or possible leak counts as an error; memory still reachable at
# exit (the test framework's own statics) does not.
#
#   run-valgrind.sh <bin folder of a native build without sanitizers>
#
# The stress test runs for one second (ORV_STRESS_SECONDS): memcheck
# serialises threads, and the point here is what each operation frees, not
# how many run. Exit status 0 when every executable was clean.
#
# glibc is asked not to pick its AVX2 string functions: this valgrind does
# not replace wmemcmp, and the AVX2 one reads whole 32-byte blocks past the
# end of a string (harmless, never across a page), which memcheck reports
# as invalid reads in every std::wstring comparison.
set -u

bin=${1:?usage: $0 <bin folder>}
logs="$bin/../valgrind-logs"
mkdir -p "$logs"
status=0
for test in "$bin"/*_tests; do
    [ -x "$test" ] || continue
    name=$(basename "$test")
    log="$logs/$name.log"
    start=$(date +%s)
    ORV_STRESS_SECONDS=1 GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
        --fair-sched=yes --num-callers=30 --log-file="$log" "$test" >"$log.out" 2>&1
    rc=$?
    seconds=$(( $(date +%s) - start ))
    errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)
    lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tail -n 1)
    if [ $rc -eq 0 ]; then verdict=clean; else verdict="FAILED (exit $rc)"; status=1; fi
    printf 'valgrind %-26s %4ss  errors: %s  definitely lost: %s bytes  %s\n' \
        "$name" "$seconds" "${errors:-?}" "${lost:-0}" "$verdict"
    if [ $rc -ne 0 ]; then
        echo "---- $name: see $log and $log.out"
        grep -A 30 -m 3 "^==[0-9]*== [A-Z].*\(Invalid\|uninitialised\|definitely\|indirectly\|possibly\)" "$log" | head -n 60
    fi
done
exit $status
