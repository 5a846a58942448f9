#!/usr/bin/env bash
# Runs the FullDisk tests on a disk that really is full: a tiny in-memory
# file system mounted in a mount namespace of their own, nowhere else seen.
# Where no such namespace can be made (a container without the right), the
# test is skipped (exit code 77).
# Usage: full_disk_test.sh <app_tests executable>
set -euo pipefail
tests=$1

disk=$(mktemp -d)
trap 'rmdir "$disk" 2>/dev/null || true' EXIT
namespace=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || namespace=(unshare --map-root-user --mount --propagation private)
if ! "${namespace[@]}" sh -c 'mount -t tmpfs -o size=256k tessaran-full "$1"' sh "$disk" 2>/dev/null; then
    echo "No mount namespace can be made here: skipped"
    exit 77
fi
"${namespace[@]}" sh -c 'mount -t tmpfs -o size=256k tessaran-full "$1" &&
    TESSARAN_FULL_DISK="$1" QT_QPA_PLATFORM=offscreen exec "$2" --gtest_filter="FullDisk.*"' sh "$disk" "$tests"
