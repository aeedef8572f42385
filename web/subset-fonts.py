#!/usr/bin/python3
"""Cuts DejaVu Sans and its bold down to the characters the game can show, for the page's data.

    web/subset-fonts.py OUT_DIR FONT_DIR SOURCE...

Kept: printable ASCII, Latin-1, basic Cyrillic, the common typographic marks and every
character of every string literal in SOURCE (the game's own texts, whatever language they are
in). A remote text may bring anything else: the page fetches the full regular face for that
when it is needed (engine/ui/Font.cpp). A string character DejaVu Sans lacks stops the build,
as the player would see a replacement mark.
"""
import logging
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FACES = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
# What any text in these languages needs, whether or not a string uses it today.
RANGES = (
    (0x20, 0x7E),  # ASCII
    (0xA0, 0xFF),  # Latin-1: « » · × ° ± ² ...
    (0x400, 0x45F),  # Cyrillic, Ё and ё included
    (0x2010, 0x2027),  # dashes, quotes, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotes
    (0x20AC, 0x20AC),  # euro
    (0x2116, 0x2116),  # numero
    (0x2190, 0x2193),  # arrows
    (0x2212, 0x2212),  # minus
    (0xFFFD, 0xFFFD),  # what a character no face has is drawn as
)

ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)", re.S)
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unescape(body):
    """The text of a literal's body: \\x and octal escapes are bytes of its UTF-8."""
    out = bytearray()
    at = 0
    for m in ESCAPE.finditer(body):
        out += body[at:m.start()].encode("utf-8")
        e = m.group(1)
        if e[0] in "uU":
            out += chr(int(e[1:], 16)).encode("utf-8")
        elif e[0] == "x":
            out.append(int(e[1:], 16))
        elif e[0].isdigit():
            out.append(int(e, 8) & 0xFF)
        else:
            out += SIMPLE.get(e, e).encode("utf-8")
        at = m.end()
    out += body[at:].encode("utf-8")
    return out.decode("utf-8", errors="ignore")


def string_literals(text):
    """The contents of the C++ string literals of a source file (comments and characters
    skipped), escapes resolved."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            # A digit separator (1'000) is not a character literal: step past the quote only.
            i = i + 1 if i > 0 and text[i - 1].isdigit() else j + 1
        elif c == '"':
            m = re.search(r'(?:u8|u|U|L)?R$', text[max(0, i - 3):i])
            if m:
                close = text.find("(", i)
                delim = ")" + text[i + 1:close] + '"'
                end = text.find(delim, close)
                end = n if end < 0 else end
                out.append(text[close + 1:end])
                i = end + len(delim)
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                out.append(unescape(text[i + 1:j]))
                i = j + 1
        else:
            i += 1
    return out


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out_dir, font_dir, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    wanted = set()
    for lo, hi in RANGES:
        wanted.update(range(lo, hi + 1))
    used = {}  # character -> first file whose strings use it
    for path in sources:
        with open(path, encoding="utf-8") as f:
            for literal in string_literals(f.read()):
                for ch in literal:
                    if ord(ch) >= 0x20:
                        used.setdefault(ord(ch), path)
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, such as FFTM
    os.makedirs(out_dir, exist_ok=True)
    failed = False
    for name in FACES:
        src = os.path.join(font_dir, name)
        have = TTFont(src).getBestCmap()
        missing = sorted(cp for cp in used if cp not in have)
        for cp in missing:
            print(f"subset-fonts: {name} has no U+{cp:04X} '{chr(cp)}' (used in {used[cp]})",
                  file=sys.stderr)
            failed = True
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        font = subset.load_font(src, options)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted((wanted | set(used)) & set(have)))
        sub.subset(font)
        tmp = os.path.join(out_dir, name + ".tmp")
        subset.save_font(font, tmp, options)
        os.replace(tmp, os.path.join(out_dir, name))
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
