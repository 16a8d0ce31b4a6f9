#!/usr/bin/python3
"""The table the spreadsheet import should read from a workbook, worked out
independently: the first sheet's values through python3-xlrd (.xls) or
python3-openpyxl with data_only (.xlsx), the cell texts and the two layouts
as the import defines them. Prints JSON: {"columns": n, "rows": [[...], ...]}.

    expected_table.py FILE [portal]
"""
import datetime as dt
import json
import sys

MAX_ROWS = 100000  # rows after the header row


def number_text(v):
    if v == 0:
        return "0"
    t = "%.15g" % v
    return t.replace("e", "E")


def date_text(d):
    if isinstance(d, dt.time):
        return d.strftime("%H:%M:%S")
    if isinstance(d, dt.datetime):
        if d.time() == dt.time(0, 0):
            return d.strftime("%Y-%m-%d")
        return d.strftime("%Y-%m-%d %H:%M:%S")
    return d.strftime("%Y-%m-%d")


def xls_grid(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=False)
    sh = book.sheet_by_index(0)

    def cell(r, c):  # 1-based row, 0-based column
        if r - 1 >= sh.nrows or c >= sh.ncols:
            return ""
        x = sh.cell(r - 1, c)
        if x.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            return ""
        if x.ctype == xlrd.XL_CELL_TEXT:
            return x.value
        if x.ctype == xlrd.XL_CELL_NUMBER:
            return number_text(x.value)
        if x.ctype == xlrd.XL_CELL_DATE:
            t = xlrd.xldate_as_tuple(x.value, book.datemode)
            if t[:3] == (0, 0, 0):
                return date_text(dt.time(*t[3:]))
            return date_text(dt.datetime(*t))
        if x.ctype == xlrd.XL_CELL_BOOLEAN:
            return "TRUE" if x.value else "FALSE"
        raise ValueError("error cell")
    return cell


def xlsx_grid(path):
    import openpyxl
    wb = openpyxl.load_workbook(path, data_only=True, read_only=False)
    ws = wb.worksheets[0]

    def cell(r, c):
        v = ws.cell(r, c + 1).value
        if v is None:
            return ""
        if isinstance(v, bool):
            return "TRUE" if v else "FALSE"
        if isinstance(v, (dt.datetime, dt.date, dt.time)):
            return date_text(v)
        if isinstance(v, (int, float)):
            return number_text(float(v)) if isinstance(v, float) else str(v)
        return str(v)
    return cell


def leading_int(t):
    t = t.lstrip(" \t")
    sign = 1
    if t[:1] in "+-" and t:
        sign = -1 if t[0] == "-" else 1
        t = t[1:]
    n = ""
    for ch in t:
        if not ("0" <= ch <= "9"):
            break
        n += ch
    return sign * int(n) if n else 0


def main():
    path = sys.argv[1]
    portal = len(sys.argv) > 2 and sys.argv[2] == "portal"
    cell = xls_grid(path) if path.lower().endswith(".xls") else xlsx_grid(path)
    rows = []
    if portal:
        columns = 3
        r = 5
        while len(rows) <= MAX_ROWS:
            a = cell(r, 0)
            if a == "":
                break
            e = cell(r, 4)
            rows.append([a, cell(r, 2), e if e != "" and leading_int(e) != 0 else cell(r, 3)])
            r += 1
    else:
        columns = 0
        for c in range(25):
            if cell(1, c) != "":
                columns = c + 2
        r = 1
        while columns and len(rows) <= MAX_ROWS:
            if cell(r, 0) == "":
                break
            row = []
            for c in range(columns):
                t = cell(r, c)
                if r == 1 and c > 0 and t == "":
                    t = "%d 번째" % (c + 1)
                row.append(t)
            rows.append(row)
            r += 1
    print(json.dumps({"columns": columns, "rows": rows}, ensure_ascii=False))


if __name__ == "__main__":
    main()
