#!/usr/bin/env python3
"""Checks that rc2data reads the resource script as the resource compiler does.

Usage: compare_with_windres.py <windres> <script.rc> [-I <include dir>]... [-D <name=value>]...

Compiles the script with windres into a .res file, decodes its string table
and dialog templates, and compares them with what rc_parser makes of the
same script (the include dirs are rc_parser's; windres uses its own
<windows.h>; the -D definitions, which the build passes to windres, go to
windres only). Prints every difference; exits 1 when there is one.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rc_parser  # noqa: E402

RT_BITMAP, RT_DIALOG, RT_STRING = 2, 5, 6
ATOM_CLASSES = {0x80: "BUTTON", 0x81: "EDIT", 0x82: "STATIC", 0x83: "LISTBOX", 0x84: "SCROLLBAR",
                0x85: "COMBOBOX"}


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def u16(self):
        v = struct.unpack_from("<H", self.data, self.pos)[0]
        self.pos += 2
        return v

    def s16(self):
        v = struct.unpack_from("<h", self.data, self.pos)[0]
        self.pos += 2
        return v

    def u32(self):
        v = struct.unpack_from("<I", self.data, self.pos)[0]
        self.pos += 4
        return v

    def wstr(self):
        chars = []
        while True:
            c = self.u16()
            if c == 0:
                return "".join(chars)
            chars.append(chr(c))

    def sz_or_ord(self):
        if struct.unpack_from("<H", self.data, self.pos)[0] == 0xFFFF:
            self.pos += 2
            return self.u16()
        return self.wstr()

    def align(self):
        self.pos = (self.pos + 3) & ~3


def resources(data):
    r = Reader(data)
    while r.pos < len(data):
        start = r.pos
        size = r.u32()
        header = r.u32()
        rtype = r.sz_or_ord()
        name = r.sz_or_ord()
        r.pos = start + header
        yield rtype, name, data[r.pos:r.pos + size]
        r.pos += size
        r.align()


def dialog(blob):
    r = Reader(blob)
    extended = r.u16() == 1 and r.u16() == 0xFFFF
    if extended:
        r.u32()  # help id
        ex_style = r.u32()
        style = r.u32()
    else:
        r.pos = 0
        style = r.u32()
        ex_style = r.u32()
    count = r.u16()
    x, y, cx, cy = r.s16(), r.s16(), r.s16(), r.s16()
    r.sz_or_ord()  # menu
    r.sz_or_ord()  # class
    caption = r.wstr()
    font = (0, "")
    if style & rc_parser.DS_SETFONT:
        size = r.u16()
        if extended:
            r.u16()
            r.pos += 2  # weight, italic and character set
        font = (size, r.wstr())
    controls = []
    for _ in range(count):
        r.align()
        if extended:
            r.u32()
            c_ex, c_style = r.u32(), r.u32()
        else:
            c_style, c_ex = r.u32(), r.u32()
        pos = (r.s16(), r.s16(), r.s16(), r.s16())
        cid = r.u32() if extended else r.u16()
        cls = r.sz_or_ord()
        cls = ATOM_CLASSES.get(cls, cls) if isinstance(cls, int) else cls.upper()
        text = r.sz_or_ord()
        extra = r.u16()
        r.pos += extra
        controls.append((cid & 0xFFFF, cls, text if isinstance(text, str) else str(text), pos,
                         c_style, c_ex))
    return dict(style=style, ex_style=ex_style, pos=(x, y, cx, cy), caption=caption, font=font,
                controls=controls)


def compiled(windres, script, defines):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "r.res")
        subprocess.run([windres] + ["-D" + d for d in defines] +
                       [os.path.abspath(script), "-O", "res", "-o", out], check=True,
                       cwd=os.path.dirname(os.path.abspath(script)))
        with open(out, "rb") as f:
            data = f.read()
    strings, dialogs, bitmaps = {}, {}, set()
    for rtype, name, blob in resources(data):
        if rtype == RT_STRING:
            r = Reader(blob)
            for i in range(16):
                n = r.u16()
                if n:
                    strings[(name - 1) * 16 + i] = blob[r.pos:r.pos + 2 * n].decode("utf-16-le")
                    r.pos += 2 * n
        elif rtype == RT_DIALOG:
            dialogs[name] = dialog(blob)
        elif rtype == RT_BITMAP:
            bitmaps.add(name)
    return strings, dialogs, bitmaps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("windres")
    ap.add_argument("script")
    ap.add_argument("-I", dest="include_dirs", action="append", default=[])
    ap.add_argument("-D", dest="defines", action="append", default=[])
    args = ap.parse_args()
    strings, dialogs, bitmaps = compiled(args.windres, args.script, args.defines)
    parsed = rc_parser.parse_rc(args.script, args.include_dirs)
    problems = []

    def differ(what, ours, theirs):
        if ours != theirs:
            problems.append(f"{what}: rc2data {ours!r}, windres {theirs!r}")

    differ("strings", parsed.strings, strings)
    differ("bitmaps", {b.name for b in parsed.bitmaps}, bitmaps)
    differ("dialogs", sorted(d.name for d in parsed.dialogs), sorted(dialogs))
    for d in parsed.dialogs:
        w = dialogs.get(d.name)
        if w is None:
            continue
        where = f"dialog {d.name}"
        differ(where + " style", hex(d.style), hex(w["style"]))
        differ(where + " ex-style", hex(d.ex_style), hex(w["ex_style"]))
        differ(where + " position", (d.x, d.y, d.cx, d.cy), w["pos"])
        differ(where + " caption", d.caption, w["caption"])
        differ(where + " font", (d.font_size, d.font_name), w["font"])
        differ(where + " control count", len(d.controls), len(w["controls"]))
        for i, (c, wc) in enumerate(zip(d.controls, w["controls"])):
            ours = (c.id & 0xFFFF, c.window_class, c.text, (c.x, c.y, c.cx, c.cy), hex(c.style),
                    hex(c.ex_style))
            theirs = wc[:4] + (hex(wc[4]), hex(wc[5]))
            differ(f"{where} control {i}", ours, theirs)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"rc2data and windres agree on {len(parsed.strings)} strings, {len(parsed.dialogs)} dialogs "
          f"and {len(parsed.bitmaps)} bitmaps")
    return 0


if __name__ == "__main__":
    sys.exit(main())
