#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR: `cmake --install` into a temporary
# prefix puts exactly the program, its desktop entry and its icons in the XDG
# places, and desktop-file-validate accepts the entry.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/salvek
share/applications/org.salvek.Salvek.desktop
share/icons/hicolor/128x128/apps/org.salvek.Salvek.png
share/icons/hicolor/128x128@2/apps/org.salvek.Salvek.png
share/icons/hicolor/32x32/apps/org.salvek.Salvek.png"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected" >&2
  exit 1
fi
[ -x "$prefix/bin/salvek" ] || { echo "the program is not executable" >&2; exit 1; }

for icon in 32x32:32x32 128x128:128x128 128x128@2x:128x128@2; do
  cmp "$source/app/shell/icons/app/${icon%%:*}.png" \
    "$prefix/share/icons/hicolor/${icon##*:}/apps/org.salvek.Salvek.png"
done

entry="$prefix/share/applications/org.salvek.Salvek.desktop"
desktop-file-validate "$entry"
for line in Icon=org.salvek.Salvek StartupWMClass=org.salvek.Salvek Exec=salvek \
  X-GNOME-UsesNotifications=true; do
  grep -qx "$line" "$entry" || { echo "the entry lacks $line" >&2; exit 1; }
done
echo "install_test: installed as expected"
