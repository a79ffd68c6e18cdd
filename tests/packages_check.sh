#!/usr/bin/env bash
# packages_check.sh CMAKE_CACHE [PROGRAM...]
# Every file the build found (the packages' CMake folders, the programs CMake and
# the tests call, Qt SQL's SQLite driver) must come from a package that
# scripts/common.sh installs or from one that those packages depend on. A file
# that is here only because some package recommends it, or because somebody
# installed it by hand, passes on this machine and fails on a fresh Debian:
# this test names it.
set -euo pipefail
cache=$1
shift
source "$(dirname "$0")/../scripts/common.sh"
command -v dpkg-query >/dev/null || { echo "no dpkg here: nothing to check"; exit 0; }

# The closure of the scripts' packages over Depends and Pre-Depends, among
# what is installed (a virtual package by whatever provides it).
reach=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' |
    wanted="${run_packages[*]} ${test_packages[*]}" awk -F'\t' '
    function bare(s) { sub(/\(.*$/, "", s); sub(/:.*$/, "", s); gsub(/ /, "", s); return s }
    $1 ~ /^ii/ {
        installed[$2] = 1; deps[$2] = $4
        n = split($3, p, ","); for (i = 1; i <= n; i++) providers[bare(p[i])] = providers[bare(p[i])] " " $2
    }
    END {
        n = split(ENVIRON["wanted"], queue, " ")
        for (i = 1; i <= n; i++) seen[queue[i]] = 1
        for (head = 1; head <= n; head++) {
            m = split(deps[queue[head]], items, ",")
            for (j = 1; j <= m; j++) {
                k = split(items[j], alternatives, "|")
                for (a = 1; a <= k; a++) {
                    name = bare(alternatives[a]); if (name == "") continue
                    candidates = installed[name] ? name : providers[name]
                    c = split(candidates, each, " ")
                    for (e = 1; e <= c; e++) if (!(each[e] in seen)) { seen[each[e]] = 1; queue[++n] = each[e] }
                }
            }
        }
        for (name in seen) print name
    }')

files=()
while IFS= read -r path; do files+=("$path"); done < <(
    grep -v '_INCLUDE_DIR:' "$cache" |
        sed -n -E 's/^[A-Za-z0-9_]+_DIR:PATH=(\/usr\/.*)$/\1/p; s/^[A-Za-z0-9_]+:FILEPATH=(\/usr\/bin\/.*)$/\1/p')
for program in "$@"; do
    found=$(command -v "$program" || true)
    if [ -z "$found" ]; then
        echo "FAIL: the tests call $program, which is not installed"
        exit 1
    fi
    files+=("$found")
done
files+=(/usr/lib/*/qt6/plugins/sqldrivers/libqsqlite.so)

# One look-up for all: "pkg, pkg: path" a line. A CMake folder is judged by its
# package's config file (the folder itself may hold files of several packages),
# a link (/usr/bin/c++) by what it leads to.
owners=$(for path in "${files[@]}"; do
             if [ -d "$path" ]; then
                 ls "$path"/*[Cc]onfig.cmake 2>/dev/null | head -n 1
             else
                 readlink -f "$path"
             fi
         done | sort -u | xargs dpkg-query -S 2>/dev/null || true)
failed=0
while IFS= read -r line; do
    [ -n "$line" ] || continue
    path=${line#*: }
    packages=${line%%: *}
    ok=0
    for package in ${packages//,/ }; do
        grep -qx -- "${package%%:*}" <<<"$reach" && ok=1
    done
    if [ $ok -eq 0 ]; then
        echo "FAIL: $path comes from $packages, which scripts/common.sh neither installs nor depends on"
        failed=1
    fi
done <<<"$owners"
echo "$(grep -c . <<<"$owners") files the build and the tests use; each must come from a package the scripts install or depend on"
exit $failed
