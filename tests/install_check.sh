#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and validates what lands there; then,
# when lintian is there, packages the build and lets Debian's checker judge the package.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
root=$stage/root
id=invalid.pellory.Tarnwick
for file in usr/games/tarnwick usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
            usr/share/man/man6/tarnwick.6.gz usr/share/doc/tarnwick/copyright usr/share/doc/tarnwick/changelog.gz \
            usr/share/doc/tarnwick/languages/{ca,da,de,es,fo,fr,gd,gl,gv,it,nb,nl,nn,pt,sv}.copyright; do
    [ -f "$root/$file" ] || { echo "missing: $file"; exit 1; }
done
[ ! -e "$root/usr/bin/tarnwick" ] || { echo "the game is in /usr/bin, not /usr/games"; exit 1; }
# The cue player, where the game looks for it from /usr/games: ../lib…/games/tarnwick.
compgen -G "$root/usr/lib*/games/tarnwick/tarnwick-speakers.so" >/dev/null \
    || compgen -G "$root/usr/lib/*/games/tarnwick/tarnwick-speakers.so" >/dev/null \
    || { echo "missing: the cue player module"; exit 1; }
# The Statistics window, beside it.
compgen -G "$root/usr/lib*/games/tarnwick/tarnwick-stats.so" >/dev/null \
    || compgen -G "$root/usr/lib/*/games/tarnwick/tarnwick-stats.so" >/dev/null \
    || { echo "missing: the Statistics module"; exit 1; }
# The history's store, beside them.
compgen -G "$root/usr/lib*/games/tarnwick/tarnwick-history.so" >/dev/null \
    || compgen -G "$root/usr/lib/*/games/tarnwick/tarnwick-history.so" >/dev/null \
    || { echo "missing: the history module"; exit 1; }

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = /usr/games/tarnwick ] || { echo "the launcher runs \"$exec_line\""; exit 1; }
echo "desktop-file-validate: ok; Exec=$exec_line"

metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo"
# <binary> is a command name on the PATH, which on Debian holds /usr/games.
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
[ -x "$root/usr/games/$binary" ] || { echo "the metainfo provides \"$binary\", not in /usr/games"; exit 1; }
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" \
    || { echo "the metainfo does not name the game's licence"; exit 1; }

# Compressed without a name or time stamp, so the same sources give the same bytes.
for file in usr/share/man/man6/tarnwick.6.gz usr/share/doc/tarnwick/changelog.gz; do
    gzip -t "$root/$file"
    if [ "$(od -An -tu1 -j3 -N5 "$root/$file" | tr -s ' ')" != " 0 0 0 0 0" ]; then
        echo "$file stores a name or a time stamp"; exit 1
    fi
done

if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/tarnwick.6.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "man --warnings:"; echo "$warnings"; exit 1; }
    echo "man --warnings: none"
else
    echo "man: not installed, manual page not rendered"
fi

if command -v lintian >/dev/null; then
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$stage/package" >/dev/null
    deb=$(ls "$stage"/package/tarnwick_*.deb)
    # Any error or warning fails; lintian prints nothing when it has none to tell.
    report=$(lintian --fail-on error,warning "$deb") || { echo "$report"; exit 1; }
    [ -z "$report" ] || echo "$report"
    echo "lintian: no error, no warning ($(basename "$deb"))"
else
    echo "lintian: not installed, package not checked"
fi
