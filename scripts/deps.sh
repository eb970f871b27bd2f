#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need (only those missing).
set -euo pipefail
packages=(
    cmake make g++ pkg-config clang-format
    qt6-base-dev qt6-qpa-plugins libqt6sql6-mysql libgl-dev libmariadb-dev
    libzint-dev libxml2-dev libzip-dev zlib1g-dev
    mariadb-server-core mariadb-client-core
    xvfb xauth poppler-utils zbar-tools
    fonts-dejavu-core fonts-liberation2
)
# --galera: also what a cluster of three servers for the tests needs (scripts/galera.sh)
if [ "${1:-}" = "--galera" ]; then
    packages+=(galera-4 rsync mariadb-server)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Instaluji balíčky: ${missing[*]}"
SUDO=""
[ "$(id -u)" != 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# mariadb-server brings the state-transfer scripts of a cluster; its system service must not
# start: the project runs only servers of its own
guard=""
if [[ " ${missing[*]} " == *" mariadb-server "* ]] && [ ! -e /usr/sbin/policy-rc.d ]; then
    guard=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$guard" >/dev/null
    $SUDO chmod +x "$guard"
fi
rc=0
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
if [ -n "$guard" ]; then
    $SUDO rm -f "$guard"
    # and not at the next boot either
    if [ "$rc" = 0 ] && [ -d /run/systemd/system ]; then $SUDO systemctl disable mariadb >/dev/null 2>&1 || true; fi
fi
exit "$rc"
