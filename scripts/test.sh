#!/usr/bin/env bash
# Command 2: installs what is missing, checks the formatting, builds, starts a throwaway database
# server and runs all tests against it, twice:
#   1. every *.cpp/*.h of the project must be as clang-format (Debian 12: version 14) makes it
#      with .clang-format; checked before anything is built;
#   2. build-test: RelWithDebInfo, the optimised build; the whole suite;
#   3. build-test-sanitize: Debug with -DPRIJEM_SANITIZE=ON (AddressSanitizer with leak
#      detection, UndefinedBehaviorSanitizer); the whole suite again on the same server.
#   4. a cluster of three MariaDB Galera servers (scripts/galera.sh): the tests of saving,
#      numbering and the reports' two connections of the optimised build, with the
#      workstations of the multi-workstation tests on different nodes. With --galera first: the
#      whole optimised suite on the cluster.
#   5. build-test-tsan: the suites whose code runs on threads of its own, with ThreadSanitizer.
# Every suite runs even when an earlier one fails; the script fails when any does.
# Other arguments go to the ctest runs (e.g. -R tst_editor). Ends with the time of each stage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
galera_all=0
if [ "${1:-}" = "--galera" ]; then galera_all=1; shift; fi
"$root/scripts/deps.sh" --galera

timings=()
stage_start=$SECONDS
stage_done() {
    timings+=("$(printf '  %-16s %5d s' "$1" $((SECONDS - stage_start)))")
    stage_start=$SECONDS
}

# 1. Formatting: the project's sources, not the build folders, var/ or hidden folders.
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t sources < <(cd "$root" && find . \( -path './build*' -o -path './var' -o -path './.*' \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
format_log=$(mktemp)
if ! (cd "$root" && "$format" --dry-run --Werror "${sources[@]}") >"$format_log" 2>&1; then
    head -n 40 "$format_log"
    mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' "$format_log" | sort -u)
    echo "Formátování: ${#bad[@]} z ${#sources[@]} souborů neodpovídá .clang-format:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "Oprava: (cd $root && $format -i ${bad[*]})" >&2
    rm -f "$format_log"
    exit 1
fi
rm -f "$format_log"
echo "Formátování: ${#sources[@]} souborů v pořádku."
stage_done "format check"

# 2. The optimised build, the server and its suite.
release="$root/build-test"
"$root/scripts/build.sh" "$release" RelWithDebInfo -DPRIJEM_SANITIZE=OFF
stage_done "release build"

data=$(mktemp -d /tmp/prijem-test.XXXXXX)
cluster=$(mktemp -d /tmp/prijem-galera.XXXXXX)
cleanup() {
    "$root/scripts/db.sh" stop "$data" || true
    "$root/scripts/galera.sh" stop "$cluster" || true
    rm -rf "$data" "$cluster"
}
trap cleanup EXIT
port=$("$root/scripts/db.sh" start "$data")
export PRIJEM_TEST_PORT=$port PRIJEM_TEST_DATA=$data QT_QPA_PLATFORM=offscreen
stage_done "database start"

passed=0
failed=0
status=0
# suite BUILD_DIR [ctest args]: a fresh schema on the server of PRIJEM_TEST_DATA, then the
# suite of that build
suite() {
    local dir=$1; shift
    local gendemo="$dir/bin/prijem_gendemo"
    [ -x "$gendemo" ] || gendemo="$release/bin/prijem_gendemo" # a build of a few suites only
    "$root/scripts/loaddb.sh" "$PRIJEM_TEST_DATA" "$gendemo"
    local rc=0
    (cd "$dir" && ctest --output-on-failure --timeout 600 "$@") 2>&1 | tee "$dir/ctest.log" || rc=1
    local counts
    counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$dir/ctest.log")
    if [ -n "$counts" ]; then
        set -- $counts
        failed=$((failed + $1))
        passed=$((passed + $2 - $1))
    fi
    [ "$rc" = 0 ] && [ -n "$counts" ] || status=1
}
suite "$release" "$@"
stage_done "release tests"

# 4. The cluster: saving and numbering with workstations on three servers.
ports=$("$root/scripts/galera.sh" start "$cluster")
stage_done "cluster start"
read -r node1 _ <<<"$ports"
cluster_args=(-R 'tst_receiptdoc|tst_database|tst_itemcard|tst_masteredit|tst_stockreport|tst_clustersaves|tst_stocklog')
[ "$galera_all" = 1 ] && cluster_args=()
PRIJEM_TEST_PORT=$node1 PRIJEM_TEST_PORTS=$ports PRIJEM_TEST_DATA=$cluster/node1 \
    PRIJEM_TEST_CLUSTER="$root/scripts/galera.sh $cluster" suite "$release" "${cluster_args[@]}" "$@"
"$root/scripts/galera.sh" stop "$cluster"
stage_done "cluster tests"

# 3. The same suite with sanitizers. Any report fails the test process; leaks are reported at
# its exit (the Qt, fontconfig and MariaDB connector libraries show none in this suite, so there
# are no suppressions). Programs the tests start (prijem, prijem_gendemo) inherit the options.
sanitize="$root/build-test-sanitize"
"$root/scripts/build.sh" "$sanitize" Debug -DPRIJEM_SANITIZE=ON
stage_done "sanitizer build"

ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 suite "$sanitize" "$@"
stage_done "sanitizer tests"

# 5. The suites whose code runs on threads of its own (the reports' two lanes and their runner,
# the PDF's second thread, the collation keys of a long sort, workstations saving at once) once
# more with ThreadSanitizer. Any report fails the test process; tsan.supp keeps only what is
# reported inside the uninstrumented Qt and MariaDB libraries.
tsan="$root/build-test-tsan"
tsan_tests=(tst_database tst_receiptdoc tst_report tst_stockreport tst_stockchain tst_reportwindows)
"$root/scripts/build.sh" "$tsan" RelWithDebInfo -DPRIJEM_SANITIZE=OFF -DPRIJEM_TSAN=ON "${tsan_tests[@]}"
stage_done "tsan build"

TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/cmake/tsan.supp" \
    suite "$tsan" -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$" "$@"
stage_done "tsan tests"

echo "Doba jednotlivých kroků:"
printf '%s\n' "${timings[@]}"
echo "tests: $passed passed, $failed failed"
exit "$status"
