#!/usr/bin/env bash
# Installs what Tessaran needs, builds it with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
tessaran_install_packages "${TESSARAN_PACKAGES[@]}" "${TESSARAN_TEST_PACKAGES[@]}"
tessaran_comma_locale
tessaran_configure_and_build build-tests -DTESSARAN_BUILD_TESTS=ON -DTESSARAN_BUILD_BENCH=ON

# One clang tree under the address and undefined-behaviour sanitizers serves
# the fuzz targets, the exit check and the number-box walk: lightly optimised,
# with line tables only, the libraries free of Qt carrying the fuzzer's
# coverage.
if [ ! -f build-sanitize/CMakeCache.txt ]; then
  sanitize_generator=()
  command -v ninja >/dev/null && sanitize_generator=(-G Ninja)
  CC=clang CXX=clang++ cmake -S . -B build-sanitize "${sanitize_generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
    -DTESSARAN_SANITIZE=ON -DTESSARAN_FUZZ=ON -DTESSARAN_BUILD_BENCH=OFF
fi

# Bounded fuzz runs: every fuzz target tests/fuzz/<name>_fuzz.cpp that has a
# seed corpus in tests/data/fuzz/<name>/ runs for fuzz_seconds. New inputs go
# to a scratch copy of the corpus, never into the checkout.
# At 20 seconds each, four at a time, the targets stay within about two minutes.
fuzz_seconds=20
fuzz_targets=()
for corpus in tests/data/fuzz/*/; do
  [ -d "$corpus" ] || continue
  name=$(basename "$corpus")
  [ -f "tests/fuzz/${name}_fuzz.cpp" ] && fuzz_targets+=("${name}_fuzz")
done
cmake --build build-sanitize -j "$(nproc)" --target "${fuzz_targets[@]}" program_exit_check number_box_walk
if ((${#fuzz_targets[@]})); then
  # The suite's own font set (tests/support/Suite_Fonts.h), as in every test.
  export FONTCONFIG_FILE=$PWD/build-sanitize/tests/fonts.conf
  # Targets run side by side, a few at a time: each keeps its full seconds.
  fuzz_jobs=$(nproc)
  ((fuzz_jobs > 4)) && fuzz_jobs=4
  fuzz_one() {
    local target=$1 work
    work=$(mktemp -d)
    cp -r "tests/data/fuzz/${target%_fuzz}/." "$work/"
    if ! "build-sanitize/tests/$target" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=4096 "$work" \
      >"$work.log" 2>&1; then
      echo "Fuzzing $target failed:"
      cat "$work.log"
      rm -rf "$work"
      return 1
    fi
    echo "Fuzzed $target for $fuzz_seconds seconds: $(tail -n 1 "$work.log")"
    rm -rf "$work" "$work.log"
  }
  export -f fuzz_one
  export fuzz_seconds
  printf '%s\n' "${fuzz_targets[@]}" | xargs -P "$fuzz_jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
  unset FONTCONFIG_FILE
fi

# The program started and ended every ordinary way once under the sanitizers,
# and ended with each of its windows open: a report on the way out fails the
# run.
FONTCONFIG_FILE=$PWD/build-sanitize/tests/fonts.conf \
  tests/program_exit/program_exit_test.sh build-sanitize/app/program_exit_check \
  data/ExampleSystems/Common_Pumped_Transfer.trz

# Every number box's entries followed to what its form stores, once in the
# same build under the comma locale: a refusal that touches a cell editor
# the grid has already deleted is a report here, where elsewhere it may pass.
walk_home=$(mktemp -d)
QT_QPA_PLATFORM=offscreen HOME=$walk_home XDG_RUNTIME_DIR=$walk_home LC_ALL=de_DE.UTF-8 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-sanitize/tests/number_box_walk --gtest_filter='NumberBoxesStore.*'
rm -rf "$walk_home"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-tests --output-on-failure -j "$(nproc)" --timeout 300
