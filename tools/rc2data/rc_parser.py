"""Reads a Windows resource script (.rc) the way the resource compiler does.

Understands what the driver's script uses: #include and #define (for ids
and style constants), STRINGTABLE, DIALOG and DIALOGEX templates with their
controls, BITMAP references and the blocks it may skip (VERSIONINFO,
LANGUAGE). Control kinds get the default styles the resource compiler gives
them, so that the parsed templates match the compiled ones.
"""

import os
import re
import struct

WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_BORDER = 0x00800000
WS_TABSTOP = 0x00010000
WS_GROUP = 0x00020000
WS_POPUP = 0x80000000
WS_SYSMENU = 0x00080000
WS_CAPTION = 0x00C00000
WS_VSCROLL = 0x00200000
DS_SETFONT = 0x40

# Control statement -> (window class, default style, takes a text).
# Every control is a visible child window as well.
CONTROL_KINDS = {
    "LTEXT": ("STATIC", 0x0000 | WS_GROUP, True),
    "RTEXT": ("STATIC", 0x0002 | WS_GROUP, True),
    "CTEXT": ("STATIC", 0x0001 | WS_GROUP, True),
    "ICON": ("STATIC", 0x0003, True),
    "EDITTEXT": ("EDIT", WS_BORDER | WS_TABSTOP, False),
    "PUSHBUTTON": ("BUTTON", 0x0000 | WS_TABSTOP, True),
    "DEFPUSHBUTTON": ("BUTTON", 0x0001 | WS_TABSTOP, True),
    "CHECKBOX": ("BUTTON", 0x0002 | WS_TABSTOP, True),
    "AUTOCHECKBOX": ("BUTTON", 0x0003 | WS_TABSTOP, True),
    "RADIOBUTTON": ("BUTTON", 0x0004, True),
    "STATE3": ("BUTTON", 0x0005 | WS_TABSTOP, True),
    "AUTO3STATE": ("BUTTON", 0x0006 | WS_TABSTOP, True),
    "GROUPBOX": ("BUTTON", 0x0007, True),
    "AUTORADIOBUTTON": ("BUTTON", 0x0009, True),
    "LISTBOX": ("LISTBOX", 0x0001 | WS_BORDER, False),
    "COMBOBOX": ("COMBOBOX", 0, False),
    "SCROLLBAR": ("SCROLLBAR", 0, False),
}


# Tokens after which an expression goes on.
OPERATORS = ("|", "&", "+", "-", "~", "(", "<<", ">>", "NOT")


class RcError(Exception):
    pass


class Control:
    def __init__(self, kind, window_class, text, control_id, x, y, cx, cy, style, ex_style):
        self.kind = kind
        self.window_class = window_class
        self.text = text
        self.id = control_id
        self.x, self.y, self.cx, self.cy = x, y, cx, cy
        self.style = style & 0xFFFFFFFF
        self.ex_style = ex_style & 0xFFFFFFFF


class Dialog:
    def __init__(self, name, x, y, cx, cy, extended):
        self.name = name  # int id or upper-case text
        self.x, self.y, self.cx, self.cy = x, y, cx, cy
        self.extended = extended
        self.style = WS_POPUP | WS_BORDER | WS_SYSMENU
        self.ex_style = 0
        self.caption = ""
        self.font_size = 0
        self.font_name = ""
        self.controls = []


class Bitmap:
    def __init__(self, name, path, width, height, bits_per_pixel, palette_entries, compression):
        self.name = name
        self.path = path
        self.width = width
        self.height = height
        self.bits_per_pixel = bits_per_pixel
        self.palette_entries = palette_entries
        self.compression = compression


class Resources:
    def __init__(self):
        self.strings = {}  # id -> text
        self.dialogs = []
        self.bitmaps = []
        self.inputs = []  # every file read, for build dependencies


def read_bitmap_header(path):
    """Returns (width, height, bits per pixel, palette entries, compression)."""
    with open(path, "rb") as f:
        data = f.read(54)
    if len(data) < 54 or data[:2] != b"BM":
        raise RcError(f"{path}: not a bitmap file")
    (size, width, height, planes, bpp, compression, _img, _xr, _yr, used, _imp) = struct.unpack(
        "<IiiHHIIiiII", data[14:54])
    if size < 40 or planes != 1:
        raise RcError(f"{path}: unsupported bitmap header")
    if used == 0 and bpp <= 8:
        used = 1 << bpp
    return width, abs(height), bpp, used, compression


# ---- Tokens -------------------------------------------------------------

TOKEN_RE = re.compile(r"""
    (?P<ws>\s+)
  | (?P<string>L?"(?:[^"\\]|\\.|"")*")
  | (?P<number>0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<op>\|\||&&|<<|>>|[-+*/|&~(),{}!])
""", re.VERBOSE)


def strip_comments(text):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n:
                if text[j] == "\\":
                    j += 2
                    continue
                if text[j] == '"':
                    if j + 1 < n and text[j + 1] == '"':
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise RcError("unterminated comment")
            out.append(" " + "\n" * text.count("\n", i, j))
            i = j + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tokenize(text, where):
    tokens = []
    pos = 0
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise RcError(f"{where}: unexpected character {text[pos]!r}")
        pos = m.end()
        kind = m.lastgroup
        if kind != "ws":
            tokens.append((kind, m.group()))
    return tokens


def unquote(literal):
    body = literal[1:-1] if literal.startswith('"') else literal[2:-1]
    out = []
    i = 0
    escapes = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "\\": "\\", '"': '"', "0": "\0"}
    while i < len(body):
        c = body[i]
        if c == '"' and i + 1 < len(body) and body[i + 1] == '"':
            out.append('"')
            i += 2
        elif c == "\\" and i + 1 < len(body):
            e = body[i + 1]
            if e == "x":
                m = re.match(r"[0-9A-Fa-f]{1,2}", body[i + 2:])
                if not m:
                    raise RcError(f"bad escape in {literal}")
                out.append(chr(int(m.group(), 16)))
                i += 2 + m.end()
                continue
            out.append(escapes.get(e, "\\" + e))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


# ---- Preprocessor ------------------------------------------------------

class Preprocessor:
    """#include and #define only; conditionals with #ifdef/#ifndef/#else."""

    def __init__(self, include_dirs, resources):
        self.include_dirs = include_dirs
        self.defines = {}
        self.resources = resources
        self.seen = set()

    def find(self, name, current_dir, local):
        dirs = ([current_dir] if local else []) + self.include_dirs
        for d in dirs:
            p = os.path.join(d, name)
            if os.path.isfile(p):
                return os.path.abspath(p)
        return None

    def run(self, path):
        path = os.path.abspath(path)
        self.resources.inputs.append(path)
        with open(path, encoding="latin-1") as f:
            text = strip_comments(f.read())
        lines = text.replace("\\\n", " ").split("\n")
        body = []
        active = [True]
        for line in lines:
            s = line.strip()
            if not s.startswith("#"):
                body.append(line if all(active) else "")
                continue
            body.append("")
            m = re.match(r"#\s*(\w+)\s*(.*)", s)
            if not m:
                continue
            directive, rest = m.group(1), m.group(2).strip()
            if directive in ("ifdef", "ifndef"):
                active.append((rest in self.defines) == (directive == "ifdef"))
            elif directive == "else":
                active[-1] = not active[-1]
            elif directive == "endif":
                active.pop()
            elif directive in ("if", "elif"):
                raise RcError(f"{path}: #{directive} is not supported")
            elif not all(active):
                continue
            elif directive == "include":
                local = rest.startswith('"')
                name = rest[1:-1]
                target = self.find(name, os.path.dirname(path), local)
                if target is None:
                    if local:
                        raise RcError(f"cannot find include file {name}")
                    continue  # a system header of the C library: no resource constants
                if target not in self.seen:
                    self.seen.add(target)
                    self.run(target)  # headers give only definitions
            elif directive == "define":
                dm = re.match(r"([A-Za-z_]\w*)(\([^)]*\))?\s*(.*)", rest)
                if dm and not dm.group(2):
                    self.defines[dm.group(1)] = dm.group(3).strip()
            # #pragma, #undef and the like change nothing we read
        return "\n".join(body)


# ---- Expressions --------------------------------------------------------

class Evaluator:
    def __init__(self, defines):
        self.defines = defines

    def expand(self, tokens, depth=0):
        if depth > 32:
            raise RcError("macro expansion too deep")
        out = []
        for kind, value in tokens:
            if kind == "name" and value in self.defines:
                out.extend(self.expand(tokenize(self.defines[value], value), depth + 1))
            else:
                out.append((kind, value))
        return out

    def value(self, tokens):
        toks = self.expand(tokens)
        self.toks, self.pos = toks, 0
        v = self.or_expr()
        if self.pos != len(toks):
            raise RcError(f"cannot evaluate {' '.join(t[1] for t in tokens)}")
        return v

    def peek(self):
        return self.toks[self.pos][1] if self.pos < len(self.toks) else None

    def take(self):
        t = self.toks[self.pos]
        self.pos += 1
        return t

    def or_expr(self):
        v = self.and_expr()
        while self.peek() == "|":
            self.take()
            v |= self.and_expr()
        return v

    def and_expr(self):
        v = self.shift_expr()
        while self.peek() == "&":
            self.take()
            v &= self.shift_expr()
        return v

    def shift_expr(self):
        v = self.add_expr()
        while self.peek() in ("<<", ">>"):
            op = self.take()[1]
            r = self.add_expr()
            v = v << r if op == "<<" else v >> r
        return v

    def add_expr(self):
        v = self.unary()
        while self.peek() in ("+", "-"):
            op = self.take()[1]
            r = self.unary()
            v = v + r if op == "+" else v - r
        return v

    def unary(self):
        t = self.peek()
        if t == "-":
            self.take()
            return -self.unary()
        if t == "~":
            self.take()
            return ~self.unary()
        if t == "(":
            self.take()
            v = self.or_expr()
            if self.peek() != ")":
                raise RcError("missing )")
            self.take()
            return v
        if t is None:
            raise RcError("expression expected")
        kind, value = self.take()
        if kind != "number":
            raise RcError(f"unknown name {value}")
        return int(value.rstrip("uUlL"), 0)


# ---- Statements --------------------------------------------------------

class Parser:
    def __init__(self, tokens, evaluator, base_dir, resources):
        self.toks = tokens
        self.pos = 0
        self.ev = evaluator
        self.base_dir = base_dir
        self.res = resources

    def peek(self, ahead=0):
        i = self.pos + ahead
        return self.toks[i] if i < len(self.toks) else (None, None)

    def take(self):
        if self.pos >= len(self.toks):
            raise RcError("unexpected end of script")
        t = self.toks[self.pos]
        self.pos += 1
        return t

    def expect(self, value):
        kind, v = self.take()
        if v.upper() != value:
            raise RcError(f"expected {value}, found {v}")

    def at_begin(self):
        return self.peek()[1] in ("BEGIN", "{")

    def at_end(self):
        return self.peek()[1] in ("END", "}")

    def number_expr(self):
        """Tokens up to the next comma at nesting level 0, as a number."""
        start = self.pos
        depth = 0
        while self.pos < len(self.toks):
            v = self.toks[self.pos][1]
            if v == "(":
                depth += 1
            elif v == ")":
                depth -= 1
            elif depth == 0 and (v == "," or (self.toks[self.pos][0] in ("name", "number", "string")
                                             and self.pos > start
                                             and self.toks[self.pos - 1][1] not in OPERATORS)):
                break
            self.pos += 1
        return self.ev.value(self.toks[start:self.pos])

    def style_expr(self, default):
        """A style: names and numbers joined by |, where NOT x clears x."""
        value = default
        negate = False
        start = self.pos
        while self.pos < len(self.toks):
            kind, v = self.peek()
            if v == "," or (kind in ("name", "number") and v != "NOT" and self.pos > start
                            and self.toks[self.pos - 1][1] not in ("|", "NOT", "(")):
                break
            if v == "NOT":
                negate = True
                self.take()
                continue
            if v == "|":
                self.take()
                continue
            if v == "(":
                depth = 0
                s = self.pos
                while True:
                    tv = self.take()[1]
                    depth += tv == "("
                    depth -= tv == ")"
                    if depth == 0:
                        break
                part = self.ev.value(self.toks[s:self.pos])
            else:
                part = self.ev.value([self.take()])
            value = value & ~part if negate else value | part
            negate = False
        return value & 0xFFFFFFFF

    def comma(self):
        if self.peek()[1] == ",":
            self.take()
            return True
        return False

    def text(self):
        kind, v = self.take()
        if kind != "string":
            raise RcError(f"text expected, found {v}")
        return unquote(v)

    def name_or_id(self):
        kind, v = self.peek()
        if kind == "name" and v not in self.ev.defines:
            self.take()
            return v.upper()
        if kind == "string":
            self.take()
            return unquote(v).upper()
        return self.number_expr()

    def skip_block(self):
        depth = 0
        while True:
            v = self.take()[1]
            if v in ("BEGIN", "{"):
                depth += 1
            elif v in ("END", "}"):
                depth -= 1
                if depth == 0:
                    return

    def parse(self):
        while self.pos < len(self.toks):
            kind, v = self.peek()
            if v == "LANGUAGE":
                self.take()
                self.number_expr()
                self.comma()
                self.number_expr()
            elif v == "STRINGTABLE":
                self.take()
                self.string_table()
            else:
                name = self.name_or_id()
                rtype = self.take()[1].upper()
                if rtype in ("DIALOG", "DIALOGEX"):
                    self.dialog(name, rtype == "DIALOGEX")
                elif rtype == "BITMAP":
                    self.bitmap(name)
                elif rtype == "VERSIONINFO":
                    while not self.at_begin():
                        self.take()
                    self.skip_block()
                else:
                    raise RcError(f"unsupported resource type {rtype}")
        return self.res

    def load_options(self):
        while self.peek()[1] in ("DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
                                 "PRELOAD", "LOADONCALL"):
            self.take()

    def string_table(self):
        self.load_options()
        while not self.at_begin():
            self.take()  # LANGUAGE, CHARACTERISTICS, VERSION lines
        self.take()
        while not self.at_end():
            sid = self.number_expr()
            self.comma()
            text = self.text()
            if sid in self.res.strings:
                raise RcError(f"string {sid} defined twice")
            self.res.strings[sid] = text
        self.take()

    def bitmap(self, name):
        self.load_options()
        file_name = self.text()
        path = os.path.join(self.base_dir, file_name)
        self.res.inputs.append(os.path.abspath(path))
        w, h, bpp, pal, comp = read_bitmap_header(path)
        self.res.bitmaps.append(Bitmap(name, file_name, w, h, bpp, pal, comp))

    def dialog(self, name, extended):
        self.load_options()
        x = self.number_expr(); self.comma()
        y = self.number_expr(); self.comma()
        cx = self.number_expr(); self.comma()
        cy = self.number_expr()
        if extended and self.comma():
            self.number_expr()  # help id
        d = Dialog(name, x, y, cx, cy, extended)
        style_given = False
        while not self.at_begin():
            word = self.take()[1].upper()
            if word == "STYLE":
                d.style = self.style_expr(0)
                style_given = True
            elif word == "EXSTYLE":
                d.ex_style = self.style_expr(0)
            elif word == "CAPTION":
                d.caption = self.text()
                if not style_given:
                    d.style |= WS_CAPTION
            elif word == "FONT":
                d.font_size = self.number_expr()
                self.comma()
                d.font_name = self.text()
                while self.comma():
                    self.number_expr()  # weight, italic, character set
            elif word in ("LANGUAGE", "CHARACTERISTICS", "VERSION"):
                self.number_expr()
                while self.comma():
                    self.number_expr()
            else:
                raise RcError(f"unsupported dialog statement {word}")
        if d.caption:
            d.style |= WS_CAPTION
        if d.font_name:
            d.style |= DS_SETFONT
        self.take()
        while not self.at_end():
            d.controls.append(self.control(extended))
        self.take()
        self.res.dialogs.append(d)

    def control(self, extended):
        kind = self.take()[1].upper()
        base = WS_CHILD | WS_VISIBLE
        if kind == "CONTROL":
            text = self.text() if self.peek()[0] == "string" else str(self.number_expr())
            self.comma()
            cid = self.number_expr(); self.comma()
            k, v = self.take()
            window_class = unquote(v) if k == "string" else v.upper()
            self.comma()
            style = self.style_expr(base)
            self.comma()
            x = self.number_expr(); self.comma()
            y = self.number_expr(); self.comma()
            cx = self.number_expr(); self.comma()
            cy = self.number_expr()
            ex = self.style_expr(0) if self.comma() else 0
            if extended and self.comma():
                self.number_expr()
            return Control(kind, window_class.upper(), text, cid, x, y, cx, cy, style, ex)
        if kind not in CONTROL_KINDS:
            raise RcError(f"unsupported control {kind}")
        window_class, default, has_text = CONTROL_KINDS[kind]
        text = ""
        if has_text:
            text = self.text()
            self.comma()
        cid = self.number_expr(); self.comma()
        x = self.number_expr(); self.comma()
        y = self.number_expr(); self.comma()
        cx = self.number_expr(); self.comma()
        cy = self.number_expr()
        style = base | default
        ex = 0
        if self.comma():
            style = self.style_expr(style)
            if self.comma():
                ex = self.style_expr(0)
                if extended and self.comma():
                    self.number_expr()
        return Control(kind, window_class, text, cid, x, y, cx, cy, style, ex)


def parse_rc(path, include_dirs):
    resources = Resources()
    pre = Preprocessor(include_dirs, resources)
    try:
        body = pre.run(path)
        tokens = tokenize(body, path)
        return Parser(tokens, Evaluator(pre.defines), os.path.dirname(os.path.abspath(path)),
                      resources).parse()
    except RcError as e:
        raise RcError(f"{path}: {e}") from None
