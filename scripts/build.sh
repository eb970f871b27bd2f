#!/usr/bin/env bash
# Configures and builds the project: scripts/build.sh BUILD_DIR [BUILD_TYPE [-DNAME=VALUE...] [TARGET...]]
# Arguments after BUILD_TYPE that start with -D go to CMake's configure step (e.g.
# -DPRIJEM_SANITIZE=ON for the AddressSanitizer/UndefinedBehaviorSanitizer build); the others
# are targets to build (none: everything). CMake keeps -D values in the build folder's cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
type=${2:-Release}
shift $(( $# > 2 ? 2 : $# ))
defines=()
targets=()
for a in "$@"; do
    case "$a" in
    -D*) defines+=("$a") ;;
    *) targets+=(--target "$a") ;;
    esac
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${defines[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
