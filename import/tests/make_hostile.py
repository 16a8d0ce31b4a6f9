#!/usr/bin/python3
"""Makes hostile workbooks for the spreadsheet reader's bounds, small on disk
and costly to read, at test or bench time (never committed):

    make_hostile.py KIND OUT [N]

.xlsx files are written with zipfile around the parts of a minimal package;
.xls files with python3-xlwt, so that everything but the hostile part is an
ordinary workbook, or record by record where the hostile part is in the
records (saved in a compound file by xlwt).
"""
import os
import sys
import zipfile
import zlib

NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RNS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>')
CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8"?>'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                 '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                 '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                 '</Types>')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
            '<sheets><sheet name="명세" sheetId="1" r:id="rId1"/></sheets></workbook>' % (NS, RNS))
WB_RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
           '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
           '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
           '</Relationships>')
SHEET_HEAD = '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>' % NS
SHEET_TAIL = '</sheetData></worksheet>'
HEAD_ROW = ('<row r="1"><c r="A1" t="inlineStr"><is><t>이용일시</t></is></c>'
            '<c r="B1" t="inlineStr"><is><t>가맹점명</t></is></c>'
            '<c r="C1" t="inlineStr"><is><t>이용금액</t></is></c></row>')


# A data row's start and its date cell.
ROW2 = '<row r="2"><c r="A2" t="inlineStr"><is><t>2024-07-01</t></is></c>'


def chunks(*pieces):
    """Bytes from texts and (text, count) repeats, produced piece by piece."""
    for p in pieces:
        if isinstance(p, tuple):
            text, count = p
            block = text.encode() * max(1, 65536 // max(1, len(text.encode())))
            per = len(block) // len(text.encode())
            while count > 0:
                n = min(count, per)
                yield block if n == per else text.encode() * n
                count -= n
        else:
            yield p.encode()


def write_xlsx(path, sheet, shared=("",), extra=None):
    """A minimal package; sheet and shared are iterables of byte chunks (or
    tuples for chunks()). extra: part name -> chunks that replace a part."""
    parts = {
        "[Content_Types].xml": chunks(CONTENT_TYPES),
        "_rels/.rels": chunks(PKG_RELS),
        "xl/workbook.xml": chunks(WORKBOOK),
        "xl/_rels/workbook.xml.rels": chunks(WB_RELS),
        "xl/sharedStrings.xml": chunks(*shared) if shared != ("",) else chunks(
            '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s"></sst>' % NS),
        "xl/worksheets/sheet1.xml": chunks(*sheet),
    }
    if extra:
        for name, value in extra.items():
            parts[name] = chunks(*value)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in parts.items():
            with z.open(name, "w", force_zip64=True) as f:
                for b in data:
                    f.write(b)


def row(r, *cells):
    out = '<row r="%d">' % r
    for c, v in enumerate(cells):
        if v is None:
            continue
        ref = "%s%d" % (chr(65 + c), r)
        if isinstance(v, str):
            out += '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, v)
        else:
            out += '<c r="%s"><v>%s</v></c>' % (ref, v)
    return out + "</row>"


def rows_sheet(path, count):
    """A header and count data rows (sheet rows 1 .. count + 1)."""
    body = "".join(row(i + 2, "2024-07-%02d" % (i % 28 + 1), "가맹점", i) for i in range(count))
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW, body, SHEET_TAIL])


def deep(path, part, levels):
    """Elements nested levels deep inside the part (a few kilobytes zipped)."""
    open_tag, close_tag = "<x>", "</x>"
    if part == "sheet":
        write_xlsx(path, [SHEET_HEAD, HEAD_ROW, ROW2, (open_tag, levels), (close_tag, levels),
                          "</row>", SHEET_TAIL])
    elif part == "shared":
        write_xlsx(path, [SHEET_HEAD, HEAD_ROW, SHEET_TAIL],
                   shared=['<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s"><si>' % NS,
                           (open_tag, levels), (close_tag, levels), "</si></sst>"])
    else:  # the workbook part: nested inside its root, before the sheets
        write_xlsx(path, [SHEET_HEAD, HEAD_ROW, SHEET_TAIL],
                   extra={"xl/workbook.xml": ['<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
                                              % (NS, RNS), (open_tag, levels), (close_tag, levels),
                                              '<sheets><sheet name="명세" sheetId="1" r:id="rId1"/></sheets></workbook>']})


def repeated_shared(path, rows, length):
    """Every data row's memo is the one shared string of length characters."""
    shared = ['<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s"><si><t>' % NS, ("가", length), "</t></si></sst>"]
    body = ('<row r="%d"><c r="A%d" t="inlineStr"><is><t>2024-07-01</t></is></c>'
            '<c r="B%d" t="s"><v>0</v></c><c r="C%d"><v>1000</v></c></row>')
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW] + [body % (r, r, r, r) for r in range(2, rows + 2)] + [SHEET_TAIL],
               shared=shared)


def shared_last(path, count):
    """count shared strings, the memo of the one data row the last of them:
    the whole table is read for one row. The strings are numbered texts that
    deflate about 20:1, so that the size bounds let them through."""
    strings = "".join("<si><t>가게 %d</t></si>" % i for i in range(count))
    shared = ['<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" uniqueCount="%d">' % (NS, count), strings,
              "</sst>"]
    body = ('<row r="2"><c r="A2" t="inlineStr"><is><t>2024-07-01</t></is></c>'
            '<c r="B2" t="s"><v>%d</v></c><c r="C2"><v>1000</v></c></row>' % (count - 1))
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW, body, SHEET_TAIL], shared=shared)


def long_shared(path, length):
    """The memo of the one data row is a shared string of length characters,
    in runs of 1,000."""
    runs = ["<r><t>%s</t></r>" % ("가" * min(1000, length - i)) for i in range(0, length, 1000)]
    shared = ['<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s"><si>' % NS] + runs + ["</si></sst>"]
    body = ('<row r="2"><c r="A2" t="inlineStr"><is><t>2024-07-01</t></is></c>'
            '<c r="B2" t="s"><v>0</v></c></row>')
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW, body, SHEET_TAIL], shared=shared)


def long_cell(path, length):
    """One inline text cell of length characters."""
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW, '<row r="2"><c r="A2" t="inlineStr"><is><t>2024-07-01</t></is></c>'
                      '<c r="B2" t="inlineStr"><is><t>', ("가", length), '</t></is></c></row>', SHEET_TAIL])


def column_name(c):
    s = ""
    c += 1
    while c:
        c, rem = divmod(c - 1, 26)
        s = chr(65 + rem) + s
    return s


def wide_rows(path, rows, cells):
    """Rows of many cells past column Z (AA onward), each row read by the
    layout through its A."""
    out = [SHEET_HEAD, HEAD_ROW]
    tail = "".join('<c r="%s{r}"><v>1</v></c>' % column_name(26 + k) for k in range(cells))
    for r in range(2, rows + 2):
        out.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>2024-07-01</t></is></c>' % (r, r)
                   + tail.replace("{r}", str(r)) + "</row>")
    out.append(SHEET_TAIL)
    write_xlsx(path, out)


def flat_elements(path, count):
    """A data row holding count empty elements of no meaning."""
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW, ROW2, ("<x/>", count), "</row>", SHEET_TAIL])


def noise(n, seed):
    """n bytes of letters that deflate about 100:1 (a little randomness in
    long runs), so that the ratio bound lets them through."""
    import random
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < n:
        out += bytes(rnd.randrange(97, 123) for _ in range(64))
        out += b"a" * 4000
    return out[:n].decode()


def text_runs(path, runs, size):
    """runs elements of no meaning between two rows, each holding a text of
    size bytes (under the bound of one token)."""
    block = noise(size, 7)
    write_xlsx(path, [SHEET_HEAD, HEAD_ROW] + ["<x>%s</x>" % block] * runs + [SHEET_TAIL])


def lying_bomb(path, inflated, filler=" "):
    """A sheet part whose headers declare 1,000 bytes but which inflates to
    inflated bytes of the filler (the sizes in both headers are rewritten)."""
    import struct
    tmp = path + ".tmp"
    write_xlsx(tmp, [SHEET_HEAD, HEAD_ROW, (filler, inflated // len(filler)), SHEET_TAIL])
    data = bytearray(open(tmp, "rb").read())
    os.remove(tmp)
    name = b"xl/worksheets/sheet1.xml"
    at = data.find(b"PK\x03\x04")
    while at >= 0:  # local headers: the size at 22, then the name and the extra field
        n, e = struct.unpack_from("<HH", data, at + 26)
        if bytes(data[at + 30:at + 30 + n]) == name:
            patch_sizes(data, at + 22, at + 30 + n, e)
        at = data.find(b"PK\x03\x04", at + 4)
    at = data.find(b"PK\x01\x02")
    while at >= 0:  # the central directory: the size at 24
        n, e = struct.unpack_from("<HH", data, at + 28)
        if bytes(data[at + 46:at + 46 + n]) == name:
            patch_sizes(data, at + 24, at + 46 + n, e)
        at = data.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(bytes(data))


def patch_sizes(data, size_at, extra_at, extra_len):
    """Declares 1,000 inflated bytes, in the header and in its zip64 field."""
    import struct
    declared = 1000
    if struct.unpack_from("<I", data, size_at)[0] != 0xFFFFFFFF:
        struct.pack_into("<I", data, size_at, declared)
    p = extra_at
    while p + 4 <= extra_at + extra_len:
        tag, size = struct.unpack_from("<HH", data, p)
        if tag == 1 and size >= 8:  # zip64: the inflated size first
            struct.pack_into("<Q", data, p + 4, declared)
        p += 4 + size


def xls_shared(path, rows, length):
    """.xls whose memo cells all repeat one shared string of length
    characters (stored once in the shared string table)."""
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("명세")
    for c, v in enumerate(["이용일시", "가맹점명", "이용금액"]):
        ws.write(0, c, v)
    text = "가" * length
    for r in range(1, rows + 1):
        ws.write(r, 0, "2024-07-01")
        ws.write(r, 1, text)
        ws.write(r, 2, 1000 + r)
    wb.save(path)


def full_rows(path, rows):
    """A statement at the bounds of a fair one: rows of all 26 columns A to
    Z, texts and amounts."""
    out = [SHEET_HEAD, '<row r="1">' + "".join(
        '<c r="%s1" t="inlineStr"><is><t>항목%d</t></is></c>' % (column_name(c), c) for c in range(26)) + "</row>"]
    for r in range(2, rows + 2):
        cells = ['<c r="A%d" t="inlineStr"><is><t>2024-07-%02d 12:%02d</t></is></c>' % (r, r % 28 + 1, r % 60)]
        for c in range(1, 26):
            ref = "%s%d" % (column_name(c), r)
            if c % 2:
                cells.append('<c r="%s" t="inlineStr"><is><t>가맹점 %d-%d</t></is></c>' % (ref, r, c))
            else:
                cells.append('<c r="%s"><v>%d</v></c>' % (ref, r * 100 + c))
        out.append('<row r="%d">' % r + "".join(cells) + "</row>")
    out.append(SHEET_TAIL)
    write_xlsx(path, out)


def xls_full(path, rows):
    """.xls rows of all 26 columns, texts and amounts (65,535 rows and the
    header fill the format)."""
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("명세")
    for c in range(26):
        ws.write(0, c, "항목%d" % c)
    for r in range(1, rows + 1):
        ws.write(r, 0, "2024-07-%02d" % (r % 28 + 1))
        for c in range(1, 26):
            ws.write(r, c, ("가맹점 %d-%d" % (r, c)) if c % 2 else r * 100 + c)
    wb.save(path)


def biff8_book(path, sheet, sst=b""):
    """A BIFF8 workbook written record by record (so that a record can be
    anything the format allows), saved in a compound file by xlwt: the
    globals (code page, the first sheet, sst: a shared string table and what
    follows it), then the sheet's records between its BOF and EOF."""
    import struct
    from xlwt.CompoundDoc import XlsDoc

    name = "명세".encode("utf-16-le")

    def globals_(sheet_at):
        g = biff_record(0x0809, struct.pack("<HHHH", 0x0600, 0x0005, 0, 1996) + b"\0" * 8)
        g += biff_record(0x0042, struct.pack("<H", 1200))
        g += biff_record(0x0085, struct.pack("<IBBBB", sheet_at, 0, 0, len(name) // 2, 1) + name)
        return g + sst + biff_record(0x000A, b"")
    size = len(globals_(0))
    book = globals_(size) + biff_record(0x0809, struct.pack("<HHHH", 0x0600, 0x0010, 0, 1996) + b"\0" * 8)
    book += sheet + biff_record(0x000A, b"")
    with open(path, "wb") as f:
        XlsDoc().save(f, book)


def biff_record(rid, data):
    import struct
    return struct.pack("<HH", rid, len(data)) + data


def biff_label(r, c, text, declared=None, given=None):
    """A BIFF8 LABEL of text (UTF-16); declared: the character count it
    states, given: how many of the characters it holds."""
    import struct
    chars = text.encode("utf-16-le")[:2 * (len(text) if given is None else given)]
    count = len(text) if declared is None else declared
    return biff_record(0x0204, struct.pack("<HHHHB", r, c, 0, count, 1) + chars)


def xls_continue(path, kind, count):
    """A statement whose second row holds a text followed by count CONTINUE
    records: empty ones after a text that still needs characters (damage),
    ones holding only the byte that restates the character width (damage),
    empty ones after a whole text (nothing reads them), or empty ones after
    a shared string table that declares one string more than it holds."""
    import struct
    empty = biff_record(0x003C, b"")
    head = b"".join(biff_label(0, c, t) for c, t in enumerate(["이용일시", "가맹점명", "이용금액"]))
    amount = biff_record(0x0203, struct.pack("<HHHd", 1, 2, 0, 4500))
    if kind == "sst":
        texts = ["이용일시", "가맹점명", "이용금액", "2024-07-01", "가맹점"]
        strings = b"".join(struct.pack("<HB", len(t), 1) + t.encode("utf-16-le") for t in texts)
        sst = biff_record(0x00FC, struct.pack("<II", len(texts), len(texts) + 1) + strings) + empty * count
        cells = b"".join(biff_record(0x00FD, struct.pack("<HHHI", r, c, 0, i))
                         for i, (r, c) in enumerate([(0, 0), (0, 1), (0, 2), (1, 0), (1, 1)]))
        biff8_book(path, cells + amount, sst)
        return
    row = biff_label(1, 0, "2024-07-01")
    if kind == "needed":
        row += biff_label(1, 1, "가맹점", declared=200, given=0) + empty * count
    elif kind == "flags":
        row += biff_label(1, 1, "가맹점", declared=200, given=0) + biff_record(0x003C, b"\x01") * count
    else:  # unused
        row += biff_label(1, 1, "가맹점") + empty * count
    biff8_book(path, head + row + amount)


def xls_sst_many(path, count):
    """A shared string table of count different texts (in an SST record and
    the CONTINUE records after it, each holding whole strings), the memo of
    the one data row the last of them."""
    import struct
    strings = [struct.pack("<HB", len(t), 0) + t.encode("latin-1") for t in ("s%d" % i for i in range(count))]
    records, part = [], struct.pack("<II", count, count)
    for one in strings:
        if len(part) + len(one) > 8224:
            records.append(part)
            part = b""
        part += one
    records.append(part)
    sst = biff_record(0x00FC, records[0]) + b"".join(biff_record(0x003C, r) for r in records[1:])
    head = b"".join(biff_label(0, c, t) for c, t in enumerate(["이용일시", "가맹점명", "이용금액"]))
    row = biff_label(1, 0, "2024-07-01") + biff_record(0x00FD, struct.pack("<HHHI", 1, 1, 0, count - 1))
    biff8_book(path, head + row + biff_record(0x0203, struct.pack("<HHHd", 1, 2, 0, 4500)), sst)


def xls_labels(path, count):
    """count one-letter texts as LABEL records, each its own text, row by row
    over columns A to Z of the 65,536 rows an .xls holds, then over the same
    cells again (a later record for a cell replaces the earlier)."""
    import struct
    records = []
    for i in range(count):
        r, c = divmod(i % (65536 * 26), 26)
        records.append(biff_label(r, c, "2" if c == 0 else "가"))
    biff8_book(path, b"".join(records))


def xls_rows(path, rows):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("명세")
    for c, v in enumerate(["이용일시", "가맹점명", "이용금액"]):
        ws.write(0, c, v)
    for r in range(1, rows + 1):
        ws.write(r, 0, "2024-07-%02d" % (r % 28 + 1))
        ws.write(r, 1, "가맹점")
        ws.write(r, 2, r)
    wb.save(path)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    if kind == "rows":
        rows_sheet(out, n)
    elif kind in ("deep-sheet", "deep-shared", "deep-workbook"):
        deep(out, kind[5:], n or 5000000)
    elif kind == "repeated-shared":
        repeated_shared(out, n or 100000, 32000)
    elif kind == "lo-rich":  # a fair statement saved by LibreOffice (make_fixtures.py)
        import shutil
        import tempfile
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import make_fixtures
        tmp = tempfile.mkdtemp()
        make_fixtures.make_lo_rich(tmp, n)
        shutil.move(os.path.join(tmp, "rich.xlsx"), out)
        shutil.rmtree(tmp, ignore_errors=True)
    elif kind == "shared-last":
        shared_last(out, n)
    elif kind == "long-shared":
        long_shared(out, n)
    elif kind == "long-cell":
        long_cell(out, n or 100000000)
    elif kind == "wide-rows":
        wide_rows(out, n or 300, 16000)
    elif kind == "flat-elements":
        flat_elements(out, n or 1100000)
    elif kind == "text-runs":
        text_runs(out, n or 40, 1000000)
    elif kind == "lying-bomb":
        lying_bomb(out, n or (1 << 30))
    elif kind == "lying-rows":
        lying_bomb(out, n or (1 << 30), "<row/>")
    elif kind == "xls-shared":
        xls_shared(out, n or 60000, 32000)
    elif kind.startswith("xls-continue"):
        xls_continue(out, kind[len("xls-continue-"):] or "needed", n or 15000000)
    elif kind == "xls-sst-many":
        xls_sst_many(out, n)
    elif kind == "xls-labels":
        xls_labels(out, n)
    elif kind == "xls-rows":
        xls_rows(out, n)
    elif kind == "full-rows":
        full_rows(out, n)
    elif kind == "xls-full":
        xls_full(out, n)
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
