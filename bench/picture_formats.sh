#!/usr/bin/env bash
# The command's pictures against their floors: the time to convert a
# 16000 x 16000 PNG (1-bit and 8-bit grey) and a 4000 x 4000 JPEG, beside the
# time to read each file and GraphicsMagick's conversion of the PNG to a BMP
# alone (ImageMagick's policy refuses pictures of 16000 pixels a side).
# The first argument is the program (default build/release/pixtrace).
set -euo pipefail
program=$(realpath "${1:-build/release/pixtrace}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageDraw
w = 16000
im = Image.new('L', (w, w), 255)
d = ImageDraw.Draw(im)
for i in range(0, w, 800):
    d.ellipse((i, i // 2, i + 3000, i // 2 + 2000), fill=(i // 80) % 200)
    d.rectangle((w - i - 1500, i, w - i, i + 700), fill=40)
im.save('grey16k.png')
im.point(lambda v: 255 if v > 127 else 0).convert('1').save('bw16k.png')
im.resize((4000, 4000)).convert('RGB').save('colour4k.jpg', quality=90)
PY
for picture in bw16k.png grey16k.png colour4k.jpg; do
  /usr/bin/time -f "$picture: read %e s" cat "$picture" >/dev/null
  /usr/bin/time -f "$picture: pixtrace %e s, %M KB" "$program" -q -o out.scr "$picture" 2>&1 |
    grep -v warning || true
  case $picture in
    *.png) /usr/bin/time -f "$picture: gm convert to BMP %e s, %M KB" gm convert "$picture" out.bmp ;;
  esac
done
