#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and validates what lands there.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
id=invalid.pellory.Tarnwick
for file in usr/bin/tarnwick usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png; do
    [ -f "$stage/$file" ] || { echo "missing: $file"; exit 1; }
done
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
echo "desktop-file-validate: ok"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml"
