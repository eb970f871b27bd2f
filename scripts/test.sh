#!/usr/bin/env bash
# Command 2: installs what is missing, checks the formatting, builds, starts a throwaway database
# server and runs all tests against it. Every *.cpp/*.h of the project must be as clang-format
# (Debian 12: version 14) makes it with .clang-format; checked before anything is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

# The project's sources, not the build folders, var/ or hidden folders.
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

build="$root/build-test"
"$root/scripts/build.sh" "$build" RelWithDebInfo
data=$(mktemp -d /tmp/prijem-test.XXXXXX)
cleanup() { "$root/scripts/db.sh" stop "$data" || true; rm -rf "$data"; }
trap cleanup EXIT
port=$("$root/scripts/db.sh" start "$data")
"$root/scripts/loaddb.sh" "$data" "$build/bin/prijem_gendemo"
export PRIJEM_TEST_PORT=$port PRIJEM_TEST_DATA=$data QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
