#!/usr/bin/python3
"""Text that is not the app's own literal is drawn as plain text.

Qt's Text and Label read their text as HTML when it looks like markup (Text.AutoText): a
station comment holding <img src="http://..."> would make the app fetch that address. So:

- every Text / Label whose `text` is anything but string literals (a binding to data, or
  reached through `property alias x: id.text`) sets `textFormat: Text.PlainText`;
- a CheckBox, RadioButton, DelayButton or ToolTip (also `ToolTip.text`) draws its text as
  AutoText and cannot be told otherwise: its text must be a literal;
- a Dialog or GroupBox draws its `title` as AutoText: a title that is not a literal needs
  the item's own `header:` (Dialog) or `label:` (GroupBox) with a plain-text Label.

ALLOWED lists the few items that draw the app's own markup on purpose, by file and id.
Usage: qml_plain_text_check.py <file.qml>...   Fails listing every offending item.
       qml_plain_text_check.py --self-test <cases.qml>   The items on lines marked "flagged"
       must be reported, and no others.
"""
import os
import re
import sys

# (file name, id of the item or of the nearest enclosing item that has one) -> why the item
# may use another text format.
ALLOWED = {
    ("AiAssistantView.qml", "prose"):
        "the assistant's answer, rendered from Markdown by markdown_lite, which escapes the text",
    ("GroupedSection.qml", "footerLabel"):
        "section footers: literals of the screens; `footerFormat` is set only where one holds markup",
}

TEXT_TYPES = {"Text", "Label"}
AUTO_TEXT_CONTROLS = {"CheckBox", "RadioButton", "DelayButton", "ToolTip"}
TITLE_ITEMS = {"Dialog": "header", "GroupBox": "label"}
PLAIN = {"Text.PlainText", "Label.PlainText"}

STRING_RE = r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\''
LITERAL_RE = re.compile(r'^\s*(?:(?:%s|qsTr\(\s*(?:%s)\s*\))\s*(?:\+\s*|$))+$' % (STRING_RE, STRING_RE))


def strip_comments(src):
    """Blanks out comments (keeping line breaks) so positions and line numbers stay."""
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if c in "\"'`":
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            out.append(src[i:j + 1])
            i = j + 1
        elif src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", src[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Obj:
    def __init__(self, type_name, line, parent):
        self.type = type_name.split(".")[-1]
        self.line = line
        self.parent = parent
        self.props = {}

    def own_id(self):
        return self.props.get("id", ("",))[0]

    def nearest_id(self):
        """Its own id, else that of the closest enclosing object that has one."""
        obj = self
        while obj and not obj.own_id():
            obj = obj.parent
        return obj.own_id() if obj else ""


def skip_string(src, i):
    q = src[i]
    j = i + 1
    while j < len(src) and src[j] != q:
        j += 2 if src[j] == "\\" else 1
    return j + 1


def read_value(src, i):
    """The text of a property value from i to the end of its statement."""
    depth, j, n = 0, i, len(src)
    while j < n:
        c = src[j]
        if c in "\"'`":
            j = skip_string(src, j)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c == ";":
            break
        elif depth == 0 and c == "\n":
            before = src[i:j].rstrip()
            after = src[j:].lstrip()
            if not (before.endswith(("+", "-", "*", "/", "?", ":", "&&", "||", ",", "(", "=")) or
                    after.startswith(("?", ":", "+", ".", "&&", "||"))):
                break
        j += 1
    return src[i:j], j


PROP_RE = re.compile(r"\s*((?:[A-Za-z_]\w*\.)*[A-Za-z_]\w*)\s*:(?!:)")
OBJ_AFTER_RE = re.compile(r"\s*((?:[A-Za-z_]\w*\.)*[A-Z]\w*)\s*\{")
OPEN_RE = re.compile(r"((?:[A-Za-z_]\w*\.)*[A-Z]\w*)\s*$")


def parse(src):
    """Every QML object with the properties assigned directly inside it."""
    objects, stack = [], []  # stack: Obj for object braces, None for other braces
    i, n = 0, len(src)
    at_statement = True
    while i < n:
        c = src[i]
        top = stack[-1] if stack else None
        if isinstance(top, Obj) and at_statement:
            m = PROP_RE.match(src, i)
            if m and OBJ_AFTER_RE.match(src, m.end()):
                # `header: Label {`: note the property, then read the object itself.
                top.props.setdefault(m.group(1), ("{object}", src.count("\n", 0, i) + 1))
                i = m.end()
                continue
            if m and not src[m.end():m.end() + 200].lstrip().startswith("{"):
                name = m.group(1)
                value, j = read_value(src, m.end())
                top.props.setdefault(name, (value.strip(), src.count("\n", 0, m.start(1)) + 1, j))
                i = j
                continue
        if c in "\"'`":
            i = skip_string(src, i)
            at_statement = False
            continue
        if c == "{":
            m = OPEN_RE.search(src, max(0, i - 200), i)
            line = src.count("\n", 0, i) + 1
            # An object starts where a statement starts (`Label {`) or as a value (`header: Label {`).
            if m and re.search(r"(^|[\n;{}:])[ \t]*$", src[max(0, m.start() - 200):m.start()]):
                parent = next((o for o in reversed(stack) if o), None)
                obj = Obj(m.group(1), line, parent)
                objects.append(obj)
                stack.append(obj)
            else:
                stack.append(None)
            at_statement = True
            i += 1
            continue
        if c == "}":
            if stack:
                stack.pop()
            at_statement = True
            i += 1
            continue
        if c in "\n;":
            at_statement = True
        elif not c.isspace():
            at_statement = False
        i += 1
    return objects


def is_literal(value):
    return bool(LITERAL_RE.match(value))


def check(path):
    src = strip_comments(open(path, encoding="utf-8").read())
    objects = parse(src)
    name = os.path.basename(path)
    aliased = set(re.findall(r"property\s+alias\s+\w+\s*:\s*(\w+)\.text\b", src))
    problems = []
    for obj in objects:
        obj_id = obj.own_id()
        text = obj.props.get("text")
        where = "%s:%d %s%s" % (path, obj.line, obj.type, " (id %s)" % obj_id if obj_id else "")
        if obj.type in TEXT_TYPES:
            bound = (text and not is_literal(text[0])) or obj_id in aliased
            fmt = obj.props.get("textFormat", ("", 0))[0]
            if (name, obj.nearest_id()) in ALLOWED:
                continue
            if bound and fmt not in PLAIN:
                problems.append("%s: text from data needs textFormat: Text.PlainText" % where)
        if obj.type in AUTO_TEXT_CONTROLS and text and not is_literal(text[0]):
            problems.append("%s: draws its text as markup; give it a literal text" % where)
        tip = obj.props.get("ToolTip.text")
        if tip and not is_literal(tip[0]):
            problems.append("%s: ToolTip.text draws markup; give it a literal text" % where)
        if obj.type in TITLE_ITEMS:
            title = obj.props.get("title")
            own = TITLE_ITEMS[obj.type]
            if title and not is_literal(title[0]) and own not in obj.props:
                problems.append("%s: a title from data needs its own %s: with a plain-text Label" % (where, own))
    return problems


def self_test(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    expected = {i + 1 for i, line in enumerate(lines) if "// flagged" in line}
    found = {int(p.split(":")[1].split()[0]) for p in check(path)}
    if found != expected:
        print("FAIL: flagged lines %s, expected %s" % (sorted(found), sorted(expected)), file=sys.stderr)
        return 1
    print("OK: %d cases" % len(expected))
    return 0


def main(paths):
    problems = []
    for p in paths:
        problems += check(p)
    for p in problems:
        print(p)
    if problems:
        print("FAIL: text that is not a literal is drawn as plain text (textFormat: Text.PlainText)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--self-test"]:
        sys.exit(self_test(sys.argv[2]))
    sys.exit(main(sys.argv[1:]))
