#!/usr/bin/env bash
# The program's own batch ("Сохранить выделенное...") against xbm2bmp.exe -d
# on one thread, over the same 2,000 sprites of 64x48, side by side in one run
# under the same Wine, on a virtual display; goal: the program within 1.5x.
# How the two are made comparable is told in bench/program_batch_bench.cpp.
#   bash bench/program_batch_vs_cli.sh [RUNS]
# Builds in build/<arch>-bench (Release, as the shipped programs); the
# architecture is the one the Windows tests run on (scripts/wine-env.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
source scripts/wine-env.sh
runs=${1:-9}

build="build/$ASG_WIN_ARCH-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DASG_BUILD_BENCH=ON -DASG_BUILD_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$(asg_windows_toolchain "$ASG_WIN_ARCH")" >/dev/null
cmake --build "$build" --target program_batch_bench xbm2bmp >/dev/null
asg_wine_prefix

xbm2bmp="$root/$build/cli/xbm2bmp.exe"
# Threads are chosen with -j where xbm2bmp has it; without it a batch is
# already the one-thread run that -j 1 is.
cli_options=()
if "$ASG_WINE" "$xbm2bmp" --help 2>/dev/null | tr -d '\r' | grep -qE '(^|[^[:alnum:]-])-j\b'; then
  cli_options=(-j 1)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/asg-program-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

windows_path() { "$ASG_WINE" winepath.exe -w "$1" 2>/dev/null | tr -d '\r'; }
xbm2bmp_path=$(windows_path "$xbm2bmp")
work_path=$(windows_path "$work")
# The Wine started above had no display; the benchmark's windows need a Wine
# started on the virtual one.
"$ASG_WINESERVER" -w

echo "== $ASG_WIN_ARCH build under $("$ASG_WINE" --version), $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$ASG_WINE" "$root/$build/bench/program_batch_bench.exe" "$xbm2bmp_path" "$work_path" "$runs" "${cli_options[@]}"
"$ASG_WINESERVER" -w
