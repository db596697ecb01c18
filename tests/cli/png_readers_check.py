"""Independent check of xbm2bmp's PNG output with two readers, PIL and ImageMagick.

Usage: png_readers_check.py XBM2BMP WORKDIR

Builds XBM files whose every pixel is known (stored words, black ones among
them, and gaps), converts them with `xbm2bmp --png` and reads each PNG with
both readers. Each must give, for every pixel, the colour of the BMP output
(red and blue x8, green x4, no bit replication) with alpha 255 where the file
stores the pixel, and 0, 0, 0, 0 where it leaves a gap. The BMP of the same
file, as ImageMagick reads it, must hold the same colours.
"""
import os
import random
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xbm_files import plain_xbm, skip_run_picture  # noqa: E402

xbm2bmp, work = sys.argv[1], sys.argv[2]
rng = random.Random(11)


def rgba(word):
    if word is None:
        return (0, 0, 0, 0)
    return ((word >> 11) * 8, ((word >> 5) & 0x3F) * 4, (word & 0x1F) * 8, 255)


def picture(width, height, gaps):
    """Pixels top row first: words, black ones and white ones among them, or None for a gap."""
    pixels = []
    for _ in range(width * height):
        r = rng.random()
        pixels.append(None if r < gaps else 0x0000 if r < gaps + 0.1 else 0xFFFF if r < gaps + 0.15
                      else rng.randrange(65536))
    return pixels


cases = {}  # name -> (width, height, pixels, file bytes)
for width, height, gaps in [(1, 1, 0.0), (3, 2, 0.5), (5, 7, 0.3), (7, 3, 0.9), (64, 48, 0.4),
                            (301, 20, 0.2), (2048, 3, 0.5), (2048, 300, 0.3)]:
    pixels = picture(width, height, gaps)
    name = "skip_%dx%d" % (width, height)
    cases[name] = (width, height, pixels,
                   skip_run_picture(width, height, lambda x, y: pixels[y * width + x]))
all_gaps = [None] * (9 * 4)
cases["all_gaps_9x4"] = (9, 4, all_gaps, skip_run_picture(9, 4, lambda x, y: None))
for width, height in [(1, 1), (6, 5), (130, 9)]:
    pixels = picture(width, height, 0.0)
    cases["plain_%dx%d" % (width, height)] = (width, height, pixels, plain_xbm(width, height, pixels))

os.makedirs(os.path.join(work, "in"), exist_ok=True)
os.makedirs(os.path.join(work, "png"), exist_ok=True)
os.makedirs(os.path.join(work, "bmp"), exist_ok=True)
inputs = []
for name, (_, _, _, data) in sorted(cases.items()):
    path = os.path.join(work, "in", name + ".xbm")
    with open(path, "wb") as f:
        f.write(data)
    inputs.append(path)

subprocess.run([xbm2bmp, "--png", "-d", os.path.join(work, "png")] + inputs, check=True)
subprocess.run([xbm2bmp, "-d", os.path.join(work, "bmp")] + inputs, check=True)
one = os.path.join(work, "one.png")
subprocess.run([xbm2bmp, "--png", inputs[0], one], check=True)  # a single file, named as given
# A picture of several bands, compressed on one thread and on three.
large = os.path.join(work, "in", "skip_2048x300.xbm")
for threads in ("1", "3"):
    subprocess.run([xbm2bmp, "-j", threads, "--png", large, os.path.join(work, "large-j%s.png" % threads)], check=True)

failures = []


def check(label, have, want):
    if have != want:
        first = next(i for i in range(min(len(have), len(want))) if have[i] != want[i]) \
            if len(have) == len(want) else None
        failures.append("%s: have %s, want %s" % (
            label, "pixel %d = %r" % (first, have[first]) if first is not None else "%d pixels" % len(have),
            repr(want[first]) if first is not None else "%d pixels" % len(want)))


def magick_rgba(path, width, height, channels):
    raw = subprocess.run(["convert", path, "-depth", "8", channels + ":-"], check=True,
                         capture_output=True).stdout
    n = len(channels)
    if len(raw) != n * width * height:
        return ["%d bytes" % len(raw)]
    return [tuple(raw[i:i + n]) for i in range(0, len(raw), n)]


for name, (width, height, pixels, _) in sorted(cases.items()):
    want = [rgba(p) for p in pixels]
    png = os.path.join(work, "png", name + ".png")
    with Image.open(png) as image:
        if image.mode != "RGBA" or image.size != (width, height):
            failures.append("%s: PIL reads %s %r, want RGBA %r" % (name, image.mode, image.size, (width, height)))
            continue
        check(name + " (PIL)", list(image.getdata()), want)
    check(name + " (ImageMagick)", magick_rgba(png, width, height, "rgba"), want)
    bmp = os.path.join(work, "bmp", name + ".bmp")
    check(name + " BMP colours (ImageMagick)", magick_rgba(bmp, width, height, "rgb"), [w[:3] for w in want])

first_name = sorted(cases)[0]
with open(one, "rb") as a, open(os.path.join(work, "png", first_name + ".png"), "rb") as b:
    if a.read() != b.read():
        failures.append("one file and a batch give different PNG bytes for " + first_name)

large_pngs = [os.path.join(work, name) for name in ("large-j1.png", "large-j3.png", "png/skip_2048x300.png")]
large_bytes = [open(path, "rb").read() for path in large_pngs]
if large_bytes[1:] != large_bytes[:1] * 2:
    failures.append("a large picture gives different PNG bytes on one thread, on three and in a batch")

for failure in failures:
    print(failure, file=sys.stderr)
print("png_readers_check: %d pictures, %d failures" % (len(cases), len(failures)))
sys.exit(1 if failures else 0)
