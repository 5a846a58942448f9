#!/usr/bin/env bash
# The installed program run as a normal user: the build is installed into a
# folder of its own, write access to it is taken away, and the
# InstalledProgram tests run under a throw-away user id (when run as root, as
# CI is) with their XDG folders in a fresh home. Afterwards nothing may have
# been written outside those folders.
# Usage: installed_program_test.sh <build folder> <app_tests executable>
set -euo pipefail
build=$1
tests=$2
uid=${TESSARAN_TEST_UID:-54321}

work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/tessaran"
test -f "$prefix/share/tessaran/FittingTables/Trn_Fittings.trfi"
desktop=$prefix/share/applications/tessaran.desktop
test -f "$desktop"
# The menu entry shows the program's icon and opens networks.
grep -qx 'Icon=tessaran' "$desktop"
grep -qx 'MimeType=application/x-tessaran-network;' "$desktop"
test -f "$prefix/share/icons/hicolor/scalable/apps/tessaran.svg"
grep -q '<glob pattern="\*.trz"/>' "$prefix/share/mime/packages/tessaran.xml"
grep -q 'type="application/x-tessaran-network"' "$prefix/share/mime/packages/tessaran.xml"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
chmod -R a-w "$prefix"

home=$work/home
mkdir -p "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
       XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp \
       QT_QPA_PLATFORM=offscreen TESSARAN_INSTALLED_PREFIX=$prefix
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown -R "$uid:$uid" "$home"
    as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --)
fi
marker=$work/started
touch "$marker"
sleep 1

"${as_user[@]}" "$tests" --gtest_filter='InstalledProgram.*'

failed=0
# Only the XDG folders hold new files; the temporary folder stays empty.
outside=$(find "$home" -newer "$marker" -type f \
    ! -path "$home/data/*" ! -path "$home/config/*" ! -path "$home/cache/*" ! -path "$home/state/*" \
    ! -path "$home/runtime/*" -print)
if [ -n "$outside" ]; then
    echo "written outside the XDG folders:"; echo "$outside"; failed=1
fi
if [ -n "$(find "$prefix" -newer "$marker" -print)" ]; then
    echo "the installation was changed"; failed=1
fi
if [ "${#as_user[@]}" -gt 0 ]; then
    strays=$(find /tmp /var/tmp /dev/shm -xdev -user "$uid" ! -path "$home" ! -path "$home/*" -print 2>/dev/null ||
             true)
    if [ -n "$strays" ]; then
        echo "files of the test user outside its home:"; echo "$strays"; failed=1
    fi
fi
test -f "$home/data/Tessaran/TessaranSystems/plant.trz"
exit $failed
