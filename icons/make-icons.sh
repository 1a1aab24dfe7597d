#!/usr/bin/env bash
# Draws the application icon (a quill over a streak line on cream) and writes every size the
# manifest names. Needs ImageMagick and icnsutils (png2icns).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert -size 1024x1024 xc:'rgb(245,239,230)' \
  -fill none -stroke '#1D9E75' -strokewidth 64 -draw "line 200,840 824,840" \
  -stroke none -fill '#1A1917' \
  -draw "path 'M 300,760 C 340,520 520,260 820,170 C 760,420 560,640 300,760 Z'" \
  -stroke '#F5EFE6' -strokewidth 22 -draw "line 330,735 700,330" \
  -alpha off -depth 8 "$tmp/master.png"

for size in 32 128 256 512; do
  convert "$tmp/master.png" -resize ${size}x${size} -alpha off -depth 8 -define png:color-type=2 "$tmp/$size.png"
done
# The window icon carries an alpha channel (fully opaque): 8-bit RGBA.
convert "$tmp/master.png" -resize 32x32 -alpha on -channel A -evaluate set 100% +channel -depth 8 \
  -define png:color-type=6 32x32.png
cp "$tmp/128.png" 128x128.png
cp "$tmp/256.png" 128x128@2x.png
png2icns icon.icns "$tmp/128.png" "$tmp/256.png" "$tmp/512.png" >/dev/null
convert "$tmp/256.png" -define icon:auto-resize=256,128,64,48,32,16 icon.ico
