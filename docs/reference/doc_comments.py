#!/usr/bin/env python3
"""Doxygen's input filter for the public headers: it reads their plain //
contract comments as documentation, so the headers stay written for a reader
of the source and the reference pages come from the same words.

    doc_comments.py <header>      writes the filtered header to stdout

The rules follow the headers' layout:
- the comment that opens a file documents the file;
- a comment directly above a declaration (no blank line between) documents
  it; when it stands above a run of declarations (up to the next blank line,
  comment or closing brace), such as a family of overloads, the run becomes
  a member group and every declaration of it gets the comment;
- a comment followed by a blank line, a preprocessor line or a closing brace
  (section rules, the introduction of a section) stays a plain comment.
Lines are only rewritten, and markers take the place of blank lines where
there is one, so Doxygen's warnings name the header's own line numbers.
"""

import re
import sys

COMMENT = re.compile(r"^(\s*)//(?!/)(.*)$")
RULE = re.compile(r"^\s*//\s*-{5,}")
HTML_LIKE = re.compile(r"<(?=/?[A-Za-z])")
CLASS_BODY = re.compile(r"^\s*(template\s*<.*>\s*)?(class|struct|union)\b[^;]*\{")


def is_comment(line):
    return COMMENT.match(line) is not None and "NOLINT" not in line


def is_blank(line):
    return line.strip() == ""


def to_doc(line):
    """The comment as documentation. A <name> in it is text, such as a
    standard header (<format>) or a template argument, not an HTML tag."""
    indent, text = COMMENT.match(line).groups()
    return indent + "///" + HTML_LIKE.sub(r"\\<", text)


def brace_change(line):
    code = re.sub(r'"(\\.|[^"\\])*"', '""', line.split("//", 1)[0])
    code = re.sub(r"'(\\.|[^'\\])*'", "''", code)
    return code.count("{") - code.count("}")


def documentable(line):
    """A declaration can follow: not blank, not preprocessor, not a close."""
    stripped = line.strip()
    return not (stripped == "" or stripped.startswith("#") or stripped.startswith("}")
                or stripped.startswith("//"))


def run_after(lines, start):
    """The declarations from line start up to the end of their run (a blank
    line, a comment, a closing brace, a preprocessor line or a namespace):
    returns
    (end, items, has_class), end one past the run's last line."""
    depth = 0
    items = 0
    has_class = False
    i = start
    while i < len(lines):
        line = lines[i]
        stripped = line.lstrip()
        if depth == 0 and (is_blank(line) or stripped.startswith(("//", "}", "#", "namespace "))):
            break
        if depth == 0 and CLASS_BODY.match(line):
            has_class = True
        depth += brace_change(line)
        code = line.split("//", 1)[0].rstrip()
        if depth <= 0 and (code.endswith(";") or code.endswith("}")):
            items += 1
            depth = 0
        i += 1
    return i, items, has_class


def filter_header(lines):
    out = list(lines)
    inserts = {}  # line index -> marker lines to put before it
    i = 0
    first_block = True
    while i < len(lines):
        if not is_comment(lines[i]) or RULE.match(lines[i]):
            if not is_blank(lines[i]):
                first_block = False
            i += 1
            continue
        start = i
        while i < len(lines) and is_comment(lines[i]) and not RULE.match(lines[i]):
            i += 1
        block_end = i
        if first_block and start == 0:
            for k in range(start, block_end):
                out[k] = to_doc(lines[k])
            out[block_end - 1] += " \\file"
            first_block = False
            continue
        first_block = False
        if block_end >= len(lines) or not documentable(lines[block_end]):
            continue
        for k in range(start, block_end):
            out[k] = to_doc(lines[k])
        end, items, has_class = run_after(lines, block_end)
        if items >= 2 and not has_class:
            indent = COMMENT.match(lines[start]).group(1)
            if start > 0 and is_blank(lines[start - 1]) and (start - 1) not in inserts:
                out[start - 1] = f"{indent}///@{{"
            else:
                inserts.setdefault(start, []).append(f"{indent}///@{{")
            if end < len(lines) and is_blank(lines[end]):
                out[end] = f"{indent}///@}}"
            else:
                inserts.setdefault(end, []).insert(0, f"{indent}///@}}")
        i = block_end
    result = []
    for k, line in enumerate(out):
        result.extend(inserts.get(k, []))
        result.append(line)
    result.extend(inserts.get(len(out), []))
    return result


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    sys.stdout.write("\n".join(filter_header(lines)))


if __name__ == "__main__":
    main()
