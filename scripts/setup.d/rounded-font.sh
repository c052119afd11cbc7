#!/usr/bin/env bash
# Makes the "rounded design" font from Debian's Quicksand (SIL Open Font Licence) into
# third_party_data/fonts/: the same letters under the family name "Vornalis Rounded", without the
# dashes Chinese text uses (the em dash, the horizontal bar), so that "——" in a Chinese sentence
# comes whole from the CJK font behind it. The ellipsis stays: Qt cuts text with it only when the
# first font has it. The build compiles the files into the application. Quick when they are present.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source_dir="/usr/share/fonts/truetype/quicksand"
dest="$root/third_party_data/fonts"
version="2 $(cat "$source_dir"/Quicksand-{Regular,Medium,Bold}.ttf | sha256sum | cut -d' ' -f1)"

if [[ -f "$dest/VERSION" && "$(cat "$dest/VERSION")" == "$version" ]]; then
  echo "rounded-font: font present"
  exit 0
fi

rm -rf "$dest.part"
mkdir -p "$dest.part"
# Debian's own Python, where python3-fonttools is installed.
/usr/bin/python3 - "$source_dir" "$dest.part" <<'PY'
import sys
from fontTools.ttLib import TTFont

source, dest = sys.argv[1], sys.argv[2]
cjk_punctuation = {0x2014, 0x2015}
for weight in ("Regular", "Medium", "Bold"):
    font = TTFont(f"{source}/Quicksand-{weight}.ttf")
    for table in font["cmap"].tables:
        for code in cjk_punctuation:
            table.cmap.pop(code, None)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName("Vornalis Rounded", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 4:
            names.setName(f"Vornalis Rounded {weight}", 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(f"VornalisRounded-{weight}", 6, record.platformID, record.platEncID, record.langID)
    font.save(f"{dest}/VornalisRounded-{weight}.ttf")
PY
cp /usr/share/doc/fonts-quicksand/copyright "$dest.part/LICENSE"
echo "$version" >"$dest.part/VERSION"
rm -rf "$dest"
mv "$dest.part" "$dest"
echo "rounded-font: font made"
