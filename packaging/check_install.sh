#!/bin/sh
# Installs the build into a staging folder (DESTDIR) and checks what a desktop needs: both
# binaries, a valid desktop entry that opens *.cnc files, the icon, and the MIME type.
# Usage: check_install.sh BUILD_DIR STAGING_DIR
set -eu
build=$1
stage=$2
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
fail() { echo "check_install: $*" >&2; exit 1; }
for f in usr/bin/cncsim usr/bin/cncsim-run; do
  [ -x "$stage/$f" ] || fail "$f is not installed as a program"
done
desktop="$stage/usr/share/applications/cncsim.desktop"
mime="$stage/usr/share/mime/packages/cncsim.xml"
icon="$stage/usr/share/icons/hicolor/scalable/apps/cncsim.svg"
for f in "$desktop" "$mime" "$icon"; do [ -s "$f" ] || fail "$f is missing"; done
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
# The entry's MIME type is the one the XML defines, with the *.cnc pattern, and Exec takes a file.
type=$(sed -n 's/^MimeType=\([^;]*\);.*/\1/p' "$desktop")
grep -q "mime-type type=\"$type\"" "$mime" || fail "the MIME type $type of the desktop entry is not defined"
grep -q 'glob pattern="\*.cnc"' "$mime" || fail "no *.cnc pattern in the MIME type"
grep -q '^Exec=cncsim %f$' "$desktop" || fail "Exec does not hand the file to cncsim"
grep -q '^Icon=cncsim$' "$desktop" || fail "the icon is not named cncsim"
if command -v xmllint >/dev/null 2>&1; then xmllint --noout "$mime" "$icon" || fail "XML is not well formed"; fi
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$stage/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the MIME type"
  grep -q "text/x-cncsim-program:\*.cnc" "$stage/usr/share/mime/globs" || fail "the MIME database has no *.cnc glob"
fi
echo "check_install: the staged install is complete and valid"
