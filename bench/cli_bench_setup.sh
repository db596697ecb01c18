# Sourced by the benchmarks of whole xbm2bmp processes: builds the optimised
# xbm2bmp and moves into a fresh scratch folder, removed at exit. Sets
#   root      the repository
#   xbm2bmp   the program
#   work      the scratch folder, the current folder from here on
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ASG_BENCH_BUILD:-build/cli-release}  # another folder keeps builds apart
cmake -S "$root" -B "$root/$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DASG_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/$build" --target xbm2bmp >/dev/null
xbm2bmp="$root/$build/cli/xbm2bmp"
work=$(mktemp -d "${TMPDIR:-/tmp}/asg-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
