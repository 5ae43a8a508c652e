#!/usr/bin/env bash
# Writes kelm-core/tests/data/easter.csv from ncal's Western (-e) and
# Orthodox (-o) Easter dates, both as Gregorian dates. See README.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=kelm-core/tests/data/easter.csv
export LC_ALL=C
# ncal prints MM/DD/YY; the year is the one asked for.
month_day() { IFS=/ read -r m d _ <<<"$1"; echo "$((10#$m)),$((10#$d))"; }
{
  echo "year,western_month,western_day,orthodox_month,orthodox_day"
  for year in $(seq 1900 2321); do
    echo "$year,$(month_day "$(ncal -e "$year")"),$(month_day "$(ncal -o "$year")")"
  done
} >"$out"
echo "wrote $out"
