#!/usr/bin/env bash
# The Windows icon file holds the desktop icons' pictures, pixel for pixel:
#   windows_icon_test.sh WRITE_ICO WRITE_ICON [EMULATOR...]
# WRITE_ICO writes the .ico at every size Windows uses; icotool (icoutils) lists its entries and
# takes them out as PNG files, which are compared with WRITE_ICON's PNG files at the sizes both
# have (ImageMagick's compare, every channel, alpha included). A cross build runs both programs
# through its emulator (qemu's user mode), whose command line follows them.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: windows_icon_test.sh WRITE_ICO WRITE_ICON [EMULATOR...]" >&2
  exit 2
fi
write_ico="$(realpath "$1")"
write_icon="$(realpath "$2")"
shift 2
emulator=("$@")
work="$(mktemp -d /tmp/billiards-ico-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"${emulator[@]}" "$write_ico" billiards.ico 16 20 24 32 40 48 64 256
"${emulator[@]}" "$write_icon" desktop 16 24 32 48 64 256
listed="$(icotool -l billiards.ico | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | tr '\n' ' ')"
echo "entries: $listed"
if [ "$listed" != "16x16 20x20 24x24 32x32 40x40 48x48 64x64 256x256 " ]; then
  echo "expected 32-bit entries of 16, 20, 24, 32, 40, 48, 64 and 256 pixels" >&2
  exit 1
fi
mkdir extracted
icotool -x -o extracted billiards.ico
status=0
for size in 16 24 32 48 64 256; do
  entry="$(ls extracted/*_"${size}x${size}x32.png")"
  differing="$(compare -metric AE "$entry" "desktop/hicolor/${size}x${size}/apps/billiards.png" null: 2>&1 || true)"
  echo "$size: $differing pixels differ"
  [ "$differing" = 0 ] || status=1
done
exit "$status"
