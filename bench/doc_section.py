#!/usr/bin/env python3
"""Puts a section into a markdown page, in place of the page's section of the
same heading.

The section file begins with its "## " heading. The old section runs from
that heading to the next "## " heading or the end of the page. A page
without it gets the section before "## Single operations", or at its end.

Usage: doc_section.py PAGE SECTION_FILE
"""

import re
import sys


def put_section(page, section):
    section = section.rstrip("\n") + "\n"
    heading = section.split("\n", 1)[0]
    old = re.search(r"^" + re.escape(heading) + r"\n.*?(?=^## |\Z)", page, re.M | re.S)
    if old:
        tail = page[old.end():]
        return page[: old.start()] + section + ("\n" if tail else "") + tail
    at = page.find("\n## Single operations\n")
    if at >= 0:
        return page[: at + 1] + section + "\n" + page[at + 1:]
    return page.rstrip("\n") + "\n\n" + section


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    page_path, section_path = sys.argv[1:]
    with open(page_path) as f:
        page = f.read()
    with open(section_path) as f:
        section = f.read()
    with open(page_path, "w") as f:
        f.write(put_section(page, section))


if __name__ == "__main__":
    main()
