#!/usr/bin/env python3
"""Makes the page's fonts: DejaVu Sans and Sans Bold cut down to the characters the game
can draw (printable ASCII, and every other character its code and tracks contain).
The glyph atlas places glyphs one by one, so no layout tables are kept.

  fonts.py SOURCE_DIR OUT_DIR
"""
import pathlib
import subprocess
import sys

FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
FONT_DIR = pathlib.Path("/usr/share/fonts/truetype/dejavu")


def characters(source: pathlib.Path) -> str:
    chars = {chr(c) for c in range(0x20, 0x7F)}
    files = [p for p in (source / "src").rglob("*") if p.suffix in (".cpp", ".h")]
    files += list((source / "assets").rglob("*.json"))
    for path in files:
        for ch in path.read_text(encoding="utf-8"):
            # Past ASCII: the interface's symbols (÷, ×, arrows, …), kept whatever file
            # they are in; a comment's few extra glyphs cost a few bytes.
            if ord(ch) > 0x7F and ch.isprintable():
                chars.add(ch)
    return "".join(sorted(chars))


def main() -> int:
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    text = characters(source)
    (out / "glyphs.txt").write_text(text, encoding="utf-8")
    for name in FONTS:
        subprocess.run(["pyftsubset", str(FONT_DIR / name), f"--text-file={out / 'glyphs.txt'}",
                        f"--output-file={out / name}", "--layout-features=", "--no-layout-closure",
                        "--drop-tables+=GSUB,GPOS,GDEF,BASE,JSTF,MATH,FFTM", "--name-IDs=0,1,2,3,4,5,6"],
                       check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
