#!/usr/bin/env bash
# Times whole xbm2bmp batches against cp of the same files, and PNG output
# against BMP output, side by side in one hyperfine run per case, and prints
# each ratio next to its goal:
#   -d, 2000 sprites of 64x48 into a new folder      xbm2bmp <= 0.75x cp (on 2 cores)
#   -r, a tree of 20,000 sprites in 200 folders      xbm2bmp <= 1x cp -r
#   --png, one 2048x2048 sprite                      PNG <= 3x BMP
#     (two sprites: striped rows of flat colours, and a shaded figure with gaps)
# xbm2bmp runs on one thread per core unless -j says otherwise; the -j 1 runs
# show what the threads bring.
source "$(dirname "$0")/cli_bench_setup.sh"
echo "($(nproc) cores; files in $work)"

python3 - "$root/scripts" <<'PY'
import os, random, sys
sys.path.insert(0, sys.argv[1])
from xbm_files import skip_run_picture, rgb565, striped_xbm


os.makedirs("sprites")
for i in range(2000):
    open("sprites/s%04d.xbm" % i, "wb").write(striped_xbm(64, 48, i))
for folder in range(200):
    path = "tree/part%d/f%03d" % (folder % 10, folder)
    os.makedirs(path)
    for i in range(100):
        open("%s/s%03d.xbm" % (path, i), "wb").write(striped_xbm(64, 48, folder + i))

open("striped.xbm", "wb").write(striped_xbm(2048, 2048, 1))
# A large sprite as the game has them: a figure of shaded blobs with a little
# noise on a background of gaps.
rng = random.Random(1)
blobs = [(rng.randrange(2048), rng.randrange(2048), rng.randrange(100, 500), rng.randrange(3)) for _ in range(40)]
def pixel(x, y):
    for cx, cy, r, hue in blobs:
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if d2 < r * r:
            shade = 255 - 200 * d2 // (r * r) + rng.randrange(-6, 7)
            shade = max(0, min(255, shade))
            c = [shade // 3] * 3
            c[hue] = shade
            return rgb565(*c)
    return None
open("figure.xbm", "wb").write(skip_run_picture(2048, 2048, pixel))
PY

hf() { hyperfine --style basic --warmup 2 --export-json "$1.json" "${@:2}"; }

echo "== -d: 2000 sprites of 64x48 into a new folder"
hf batch-new --min-runs 15 \
  -n xbm2bmp --prepare "rm -rf out && mkdir out" "$xbm2bmp -d out sprites/*.xbm" \
  -n "xbm2bmp -j 1" --prepare "rm -rf out && mkdir out" "$xbm2bmp -j 1 -d out sprites/*.xbm" \
  -n cp --prepare "rm -rf out && mkdir out" "cp sprites/*.xbm out/"
echo "== -r: a tree of 20,000 sprites of 64x48 in 200 folders, into a new folder"
hf tree --min-runs 5 \
  -n xbm2bmp --prepare "rm -rf out-tree" "$xbm2bmp -r -d out-tree tree" \
  -n "xbm2bmp -j 1" --prepare "rm -rf out-tree" "$xbm2bmp -j 1 -r -d out-tree tree" \
  -n cp --prepare "rm -rf out-tree" "cp -r tree out-tree"
echo "== --png: one 2048x2048 sprite (striped rows), against its BMP"
hf png-striped --min-runs 15 \
  -n png --prepare "rm -f striped.png" "$xbm2bmp --png striped.xbm striped.png" \
  -n bmp --prepare "rm -f striped.bmp" "$xbm2bmp striped.xbm striped.bmp"
echo "== --png: one 2048x2048 sprite (a shaded figure with gaps), against its BMP"
hf png-figure --min-runs 15 \
  -n png --prepare "rm -f figure.png" "$xbm2bmp --png figure.xbm figure.png" \
  -n bmp --prepare "rm -f figure.bmp" "$xbm2bmp figure.xbm figure.bmp"
ls -l striped.png figure.xbm figure.png figure.bmp | awk '{print "   " $5 " bytes  " $9}'

echo
echo "== ratios (mean times)"
python3 - <<'PY'
import json
goals = [("batch-new", "-d, 2000 sprites, new folder", "xbm2bmp", "cp", 0.75),
         ("batch-new", "-d -j 1, 2000 sprites, new folder", "xbm2bmp -j 1", "cp", None),
         ("tree", "-r, 20,000 sprites in 200 folders", "xbm2bmp", "cp", 1.0),
         ("tree", "-r -j 1, 20,000 sprites in 200 folders", "xbm2bmp -j 1", "cp", None),
         ("png-striped", "--png, one 2048x2048 striped, against BMP", "png", "bmp", 3.0),
         ("png-figure", "--png, one 2048x2048 figure, against BMP", "png", "bmp", 3.0)]
for name, label, mine, theirs, goal in goals:
    means = {r["command"]: r["mean"] for r in json.load(open(name + ".json"))["results"]}
    ratio = means[mine] / means[theirs]
    verdict = "" if goal is None else "(goal <= %.2f: %s)" % (goal, "meets" if ratio <= goal else "MISSES")
    print("%-44s %8.2f ms against %8.2f ms  ratio %.2f  %s"
          % (label, means[mine] * 1e3, means[theirs] * 1e3, ratio, verdict))
PY
