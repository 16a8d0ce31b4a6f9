# Parses an exported HTML file with Python's html.parser and prints JSON: the
# charset of the first meta tag, and every row as its cells (text and align),
# marked with whether it stands inside the table.
import json
import sys
from html.parser import HTMLParser


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset = None
        self.first_tag = None
        self.rows = []
        self.in_table = False
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if self.first_tag is None:
            self.first_tag = tag
        a = dict(attrs)
        if tag == "meta" and self.charset is None:
            self.charset = a.get("charset")
        elif tag == "table":
            self.in_table = True
            self.table_attrs = a
        elif tag == "tr":
            self.rows.append({"in_table": self.in_table, "cells": []})
        elif tag == "td":
            self.cell = {"text": "", "align": a.get("align")}

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1]["cells"].append(self.cell)
            self.cell = None
        elif tag == "table":
            self.in_table = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data


with open(sys.argv[1], "rb") as f:
    raw = f.read()
r = Reader()
r.feed(raw.decode("utf-8"))
r.close()
print(json.dumps({"charset": r.charset, "first_tag": r.first_tag, "rows": r.rows,
                  "table": getattr(r, "table_attrs", None)}, ensure_ascii=False))
