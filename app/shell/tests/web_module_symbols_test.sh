#!/usr/bin/env bash
# web_module_symbols_test.sh PROGRAM MODULE: every symbol of the program's own
# that the web module leaves to the program is one the program exports, so
# that loading the module cannot fail for a missing one.
set -euo pipefail
program=$1
module=$2
needed=$(nm -D --undefined-only "$module" | awk '{print $2}' | grep -E '^_Z.*6salvek' | LC_ALL=C sort -u)
exported=$(nm -D --defined-only "$program" | awk '{print $3}' | LC_ALL=C sort -u)
missing=$(LC_ALL=C comm -23 <(printf '%s\n' "$needed") <(printf '%s\n' "$exported"))
if [ -n "$missing" ]; then
  printf 'the web module needs what the program does not export:\n%s\n' \
    "$(printf '%s\n' "$missing" | c++filt)" >&2
  exit 1
fi
[ -n "$needed" ] || { echo "the module needs nothing of the program: wrong file?" >&2; exit 1; }
echo "web_module_symbols: the program exports all $(printf '%s\n' "$needed" | wc -l) symbols"
