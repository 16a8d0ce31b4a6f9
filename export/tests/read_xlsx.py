# Reads the first sheet of an xlsx workbook with openpyxl and prints it as
# JSON: every cell that holds a value or a style, and the column widths.
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and c.number_format == "General" and c.alignment.horizontal is None:
            continue
        value = c.value
        if isinstance(value, (datetime.date, datetime.datetime)):
            value = value.isoformat()  # a date cell: its day as text
        cells[c.coordinate] = {
            "value": value,
            "type": type(c.value).__name__,
            "format": c.number_format,
            "horizontal": c.alignment.horizontal,
            "vertical": c.alignment.vertical,
        }
widths = {}
aligns = {}
for letter, dim in sheet.column_dimensions.items():
    widths[letter] = dim.width
    aligns[letter] = [dim.alignment.horizontal if dim.alignment else None,
                      dim.alignment.vertical if dim.alignment else None]
print(json.dumps({"sheets": len(book.worksheets), "max_row": sheet.max_row, "cells": cells,
                  "widths": widths, "column_alignment": aligns}, ensure_ascii=False))
