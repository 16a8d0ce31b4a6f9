#!/usr/bin/env bash
# Sets up a Debian 12 machine for Sorami and then runs, tests or benchmarks it.
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test
#   scripts/setup.sh bench  install what is missing, build, run the benchmarks
# SORAMI_BUILD_DIR sets the build folder, SORAMI_JOBS the parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-run}
build=${SORAMI_BUILD_DIR:-$here/build}

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' && continue
  # A Node.js installed another way brings its own npm, which Debian's npm
  # package would conflict with.
  [[ "$pkg" == npm ]] && command -v npm >/dev/null && continue
  missing+=("$pkg")
done < "$here/scripts/deps.txt"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The independent Jet reader that judges the test fixtures (pinned by its lock file).
if [[ "$mode" == test && ! -d "$here/tools/mdbcheck/node_modules/mdb-reader" ]]; then
  (cd "$here/tools/mdbcheck" && npm ci --no-audit --no-fund)
fi

jobs=${SORAMI_JOBS:-$(nproc)}
buildtype=RelWithDebInfo
# In CI a compiler warning fails the build.
werror=OFF
[[ "$mode" == test && "${CI:-}" == true ]] && werror=ON
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$buildtype -DSORAMI_WERROR=$werror >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
  run)
    exec "$build/bin/Sorami" "${@:2}"
    ;;
  test)
    # The list above covers everything this build read from the system.
    python3 "$here/scripts/check-deps.py" "$build"
    # No folder includes one above it (docs/ARCHITECTURE.md, "Layers and folders").
    python3 "$here/scripts/check-includes.py"
    # The house rules an include check cannot see.
    python3 "$here/scripts/check-structure.py"
    cd "$build"
    ctest --output-on-failure -j "$jobs" --timeout 600
    # Each test program once more as a whole, in a shuffled order, so that no
    # test leans on what another left behind; rerun a failure with the seed
    # printed: <program> --gtest_shuffle --gtest_random_seed=<seed>.
    seed=${SORAMI_TEST_SEED:-$((RANDOM % 99999 + 1))}
    echo "Test programs run whole, shuffled with seed $seed"
    ls bin/*_tests | SEED=$seed xargs -P "$jobs" -I{} sh -c \
      'QT_QPA_PLATFORM=offscreen timeout 1200 {} --gtest_shuffle --gtest_random_seed=$SEED --gtest_brief=1 \
         >"{}.shuffled.log" 2>&1 && echo "{}: passed" \
         || { cat "{}.shuffled.log"; echo "{}: FAILED run whole with seed $SEED"; exit 1; }'
    ;;
  bench)
    for b in "$build"/bin/bench_*; do [[ -x "$b" ]] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2; exit 2;;
esac
