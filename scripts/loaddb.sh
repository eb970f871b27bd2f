#!/usr/bin/env bash
# (Re)creates the database "prodej" on the private server of DIR from db/schema.sql (the tables)
# and db/stav.sql (the stock procedure, its change log and totals), and with
# --demo [--large | --years N] fills it with the demo data:
#   scripts/loaddb.sh DIR GENERATOR [--demo] [--large] [--years N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; gen=$2; shift 2
demo=0; large=()
while [ $# -gt 0 ]; do
    case "$1" in
    --demo) demo=1 ;;
    --large) large+=(--large) ;;
    --years) large+=(--years "$2"); shift ;;
    esac
    shift
done
{ cat "$root/db/create.sql"; echo "USE prodej;"; cat "$root/db/schema.sql" "$root/db/stav.sql"; } | "$root/scripts/db.sh" client "$dir"
if [ "$demo" = 1 ]; then
    "$gen" "${large[@]}" | "$root/scripts/db.sh" client "$dir" prodej
fi
