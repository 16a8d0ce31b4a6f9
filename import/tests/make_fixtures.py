#!/usr/bin/python3
"""Makes the spreadsheet import's test workbooks with independent tools:
python3-xlwt (.xls), python3-openpyxl (.xlsx), LibreOffice headless (both
formats, converted, so that formula results are stored) and
python3-msoffcrypto-tool (a password-protected workbook).

    make_fixtures.py OUTDIR          the committed fixtures
    make_fixtures.py --big FILE      200,000 rows (.xlsx), made when a test runs
    make_fixtures.py --biff5 FILE    an Excel 5 workbook (texts in code page
                                     949), written record by record, made
                                     when a test runs
    make_fixtures.py --lo-rich DIR N a statement of N rows whose memos are
                                     rich texts (rich.xls by xlwt) and the
                                     same saved by LibreOffice (rich.xlsx),
                                     made when a test runs
"""
import datetime as dt
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlwt

HEAD = ["이용일시", "가맹점명", "이용금액", "입금금액", "분류", None, "메모"]
D = dt.datetime
ROWS = [
    # date cell, memo, expense, income, item, (F), G, H
    [D(2024, 7, 10), "스타벅스 강남점", 4500, None, "카페", None, "", "덤"],
    [D(2024, 7, 11, 13, 45, 30), "이마트 (할인)", 123456.78, None, "장보기", None, "메모 있음", None],
    ["2024.07.12 09:00", "GS25", -3000, None, None, None, None, None],
    [45000, "쿠팡", 1239067.5, 0, "", None, None, None],
    ["2024년 7월 13일", "배달의민족", "12,000", None, "식비", None, None, None],
    [D(2024, 7, 14), "교보문고", 0.1 + 0.2, 500, "도서", None, None, None],
    [D(2024, 7, 15), "큰 금액", 123456789012345678, None, None, None, None, None],
]
AFTER_END = [None, "A가 빈 행", 1, None, None, None, None, None]
TAIL = ["2024-07-20", "끝 뒤의 행", 777, None, None, None, None, None]

PORTAL = [
    ["네이버 가계부 내보내기"], [], ["기간: 2024-07"], ["날짜", "분류", "내용", "지출", "수입"],
    ["2024-07-01", "식비", "점심 김밥", 4000, 0],
    [D(2024, 7, 2), "교통", "버스", "1,250", None],
    ["2024.07.03", "수입", "용돈", 0, 50000],
    ["2024-07-04", "쇼핑", "양말", 3000, "0"],
    [],
    ["2024-07-09", "무시", "빈 행 뒤", 1, 1],
]


def write_xls(path, head, rows, formats):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("카드 명세")
    for c, v in enumerate(head):
        if v is not None:
            ws.write(0, c, v)
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, D):
                ws.write(r, c, v, formats[(r, c)] if (r, c) in formats else formats["date"])
            else:
                ws.write(r, c, v)
    wb.add_sheet("둘째 시트").write(0, 0, "읽지 않음")
    wb.save(path)


def make_generic(out):
    xf = {
        "date": xlwt.easyxf(num_format_str="YYYY-MM-DD"),
        (2, 0): xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"),
        (6, 0): xlwt.easyxf(num_format_str='YYYY"년" MM"월" DD"일"'),
    }
    rows = ROWS + [AFTER_END, TAIL]
    write_xls(os.path.join(out, "generic.xls"), HEAD, rows, xf)

    wb = openpyxl.Workbook()
    other = wb.active
    other.title = "둘째 시트"
    ws = wb.create_sheet("카드 명세", 0)  # first in the workbook, stored second
    for c, v in enumerate(HEAD, start=1):
        if v is not None:
            ws.cell(1, c, v)
    for r, row in enumerate(rows, start=2):
        for c, v in enumerate(row, start=1):
            if v is None:
                continue
            cell = ws.cell(r, c, v)
            if isinstance(v, D):
                cell.number_format = "yyyy-mm-dd"
    ws.cell(3, 1).number_format = "yyyy-mm-dd hh:mm:ss"
    ws.cell(7, 1).number_format = 'yyyy"년" mm"월" dd"일"'
    other.cell(1, 1, "읽지 않음")
    tmp = os.path.join(out, "generic.tmp.xlsx")
    wb.save(tmp)
    rewrite_xlsx(tmp, os.path.join(out, "generic.xlsx"))
    os.remove(tmp)


def rewrite_xlsx(src, dst):
    """The first sheet's part is renamed away from sheet1.xml, one memo
    becomes rich text with a phonetic run, one an inline string."""
    zin = zipfile.ZipFile(src)
    parts = {n: zin.read(n) for n in zin.namelist()}
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    wbx = parts["xl/workbook.xml"].decode()
    first_rid = re.search(r'<sheet [^>]*r:id="(rId\d+)"', wbx).group(1)
    first_target = re.search(r'Id="%s"[^>]*Target="([^"]+)"|Target="([^"]+)"[^>]*Id="%s"' % (first_rid, first_rid), rels)
    target = first_target.group(1) or first_target.group(2)
    name = target.split("/")[-1]
    data = parts.pop("xl/worksheets/" + name)
    parts["xl/worksheets/statement.xml"] = data
    rels = rels.replace(target, target.replace(name, "statement.xml"))
    parts["xl/_rels/workbook.xml.rels"] = rels.encode()
    ct = parts["[Content_Types].xml"].decode().replace("/xl/worksheets/" + name, "/xl/worksheets/statement.xml")
    parts["[Content_Types].xml"] = ct.encode()
    # The memos of column B move to a shared-strings part (the writer keeps
    # every text inline); "GS25" as rich text with a phonetic run.
    sheet = parts["xl/worksheets/statement.xml"].decode()
    texts = []

    def share(m):
        texts.append(m.group(2))
        return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), len(texts) - 1)
    sheet = re.sub(r'<c r="(B\d+)" t="inlineStr"><is><t>(.*?)</t></is></c>', share, sheet)
    assert texts and 'inlineStr' in sheet
    items = []
    for t in texts:
        if t == "GS25":
            items.append('<si><r><t>GS</t></r><r><rPr><b/></rPr><t>25</t></r>'
                         '<rPh sb="0" eb="2"><t>&#51648;&#50640;&#49828;</t></rPh></si>')
        else:
            items.append("<si><t>%s</t></si>" % t)
    parts["xl/sharedStrings.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>' % (len(items), len(items), "".join(items))).encode()
    parts["xl/worksheets/statement.xml"] = sheet.encode()
    rels = parts["xl/_rels/workbook.xml.rels"].decode().replace(
        "</Relationships>", '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml" Id="rId9"/></Relationships>')
    parts["xl/_rels/workbook.xml.rels"] = rels.encode()
    ct = parts["[Content_Types].xml"].decode().replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts["[Content_Types].xml"] = ct.encode()
    names = [("xl/worksheets/statement.xml" if n == "xl/worksheets/" + name else n) for n in zin.namelist()]
    names.append("xl/sharedStrings.xml")
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        for n in names:
            z.writestr(n, parts[n])


def make_portal(out):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, row in enumerate(PORTAL, start=1):
        for c, v in enumerate(row, start=1):
            if v is not None:
                cell = ws.cell(r, c, v)
                if isinstance(v, D):
                    cell.number_format = "yyyy-mm-dd"
    wb.save(os.path.join(out, "네이버 가계부 2024-07.xlsx"))
    book = xlwt.Workbook(encoding="utf-8")
    sh = book.add_sheet("가계부")
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for r, row in enumerate(PORTAL):
        for c, v in enumerate(row):
            if v is not None:
                sh.write(r, c, v, date) if isinstance(v, D) else sh.write(r, c, v)
    book.save(os.path.join(out, "네이버 가계부 2024-07.xls"))


def make_1904(out):
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.append(["날짜", "가맹점", "금액"])
    ws.append([D(2024, 2, 29), "윤일", 100])
    ws.append([D(1904, 1, 2, 6, 0, 0), "초기", 200])
    for r in (2, 3):
        ws.cell(r, 1).number_format = "yyyy-mm-dd"
    wb.save(os.path.join(out, "mac1904.xlsx"))


def soffice_convert(src, fmt, outdir):
    env = dict(os.environ, HOME=tempfile.mkdtemp())
    subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", fmt, "--outdir", outdir, src],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
    shutil.rmtree(env["HOME"], ignore_errors=True)


def make_libreoffice(out):
    """Formulas whose results LibreOffice calculates and stores, and error
    values, in both formats."""
    tmp = tempfile.mkdtemp()
    for name, error in (("calc", False), ("errors", True)):
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "명세"
        ws.append(["이용일", "가맹점", "금액", "수량", "합계"])
        ws.append(["=DATE(2024,7,1)", '="편의"&"점"', 1500, 2, "=C2*D2"])
        ws.append(["=DATE(2024,7,2)+TIME(18,30,0)", "주유소", 55000.5, 1, "=C3*D3"])
        ws.append([D(2024, 7, 3), "=UPPER(\"abc\")", "=1239067.5", 1, "=ROUND(C4/3,2)"])
        ws.append([45500, "숫자 날짜", 100, 3, "=C5*D5"])
        ws["A2"].number_format = "yyyy-mm-dd"
        ws["A3"].number_format = "yyyy/mm/dd hh:mm"
        ws["A4"].number_format = 'yyyy"년" m"월" d"일"'
        if error:
            ws.append(["2024-07-06", "오류", "=1/0", 1, "=C6*D6"])
        src = os.path.join(tmp, name + ".xlsx")
        wb.save(src)
        for ext, fmt in (("xls", 'xls:MS Excel 97'), ("xlsx", 'xlsx:Calc MS Excel 2007 XML')):
            d = os.path.join(tmp, ext)
            os.makedirs(d, exist_ok=True)
            soffice_convert(src, fmt, d)
            shutil.copy(os.path.join(d, name + "." + ext), os.path.join(out, "lo_%s.%s" % (name, ext)))
    shutil.rmtree(tmp, ignore_errors=True)


def make_bad(out):
    with open(os.path.join(out, "generic.xls"), "rb") as f:
        xls = f.read()
    with open(os.path.join(out, "generic.xlsx"), "rb") as f:
        xlsx = f.read()
    open(os.path.join(out, "bad_cut.xls"), "wb").write(xls[:len(xls) // 2])
    open(os.path.join(out, "bad_cut.xlsx"), "wb").write(xlsx[:len(xlsx) // 2])
    open(os.path.join(out, "bad_empty.xls"), "wb").close()
    open(os.path.join(out, "bad_html.xls"), "w", encoding="utf-8").write(
        "<html><head><meta charset='utf-8'></head><body><table><tr><td>이용일시</td><td>금액</td></tr>"
        "<tr><td>2024-07-01</td><td>1000</td></tr></table></body></html>\n")
    open(os.path.join(out, "bad_csv.xls"), "w", encoding="utf-8").write("이용일시,가맹점명,금액\n2024-07-01,편의점,1000\n")
    open(os.path.join(out, "bad_random.xlsx"), "wb").write(bytes((i * 7919 + 13) % 251 for i in range(3000)))

    # Formulas without stored results: neither writer calculates.
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("명세")
    for c, v in enumerate(["이용일", "가맹점", "금액"]):
        ws.write(0, c, v)
    ws.write(1, 0, "2024-07-01")
    ws.write(1, 1, "편의점")
    ws.write(1, 2, xlwt.Formula("1000*2"))
    wb.save(os.path.join(out, "bad_formula.xls"))
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["이용일", "가맹점", "금액"])
    ws.append(["2024-07-01", "편의점", "=1000*2"])
    wb.save(os.path.join(out, "bad_formula.xlsx"))

    # Passwords: the .xls saved with one by LibreOffice, the .xlsx in the
    # OOXML standard encryption (checked by python3-msoffcrypto-tool).
    encrypted_xlsx(xlsx, "1234", os.path.join(out, "bad_password.xlsx"))
    import msoffcrypto
    with open(os.path.join(out, "bad_password.xlsx"), "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        assert office.is_encrypted()
        office.load_key(password="1234")
        plain = io.BytesIO()
        office.decrypt(plain)
        assert plain.getvalue() == xlsx
    soffice_password(os.path.join(out, "mac1904.xlsx"), os.path.join(out, "bad_password.xls"))
    with open(os.path.join(out, "bad_password.xls"), "rb") as f:
        assert msoffcrypto.OfficeFile(f).is_encrypted()

    # A sheet that declares entities (a DTD): refused, never expanded.
    with zipfile.ZipFile(os.path.join(out, "bad_dtd.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        zin = zipfile.ZipFile(os.path.join(out, "generic.xlsx"))
        for n in zin.namelist():
            if n != "xl/worksheets/statement.xml":
                z.writestr(n, zin.read(n))
        lol = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
               + "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(8))
               + ']><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
               '<row r="1"><c r="A1" t="inlineStr"><is><t>&i;</t></is></c></row></sheetData></worksheet>')
        z.writestr("xl/worksheets/statement.xml", lol)

    # A zip bomb: a sheet that inflates from a few kilobytes to 40 MB.
    with zipfile.ZipFile(os.path.join(out, "bad_bomb.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        zin = zipfile.ZipFile(os.path.join(out, "generic.xlsx"))
        for n in zin.namelist():
            if n != "xl/worksheets/statement.xml":
                z.writestr(n, zin.read(n))
        head = b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
        z.writestr("xl/worksheets/statement.xml", head + b" " * (40 << 20) + b"</sheetData></worksheet>")


def compound_file(streams):
    """A compound file (version 3, 512-byte sectors) holding the streams;
    those under 4096 bytes in the mini stream."""
    import struct
    SEC, MINI, CUT = 512, 64, 4096
    END, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    names = sorted(streams, key=lambda n: (len(n), n.upper()))
    mini = b""
    mini_fat = []
    big = []  # (name, bytes)
    starts = {}
    for n in names:
        data = streams[n]
        if len(data) < CUT:
            first = len(mini) // MINI
            count = max(1, -(-len(data) // MINI))
            starts[n] = first
            mini_fat += [first + i + 1 for i in range(count - 1)] + [END]
            mini += data + b"\0" * (count * MINI - len(data))
        else:
            big.append(n)
    def pad(b):
        return b + b"\0" * (-len(b) % SEC)
    mini_fat_bytes = pad(struct.pack("<%dI" % len(mini_fat), *mini_fat)) if mini_fat else b""
    mini_bytes = pad(mini)
    # Sector order: FAT, directory, mini FAT, mini stream, big streams.
    entries = 1 + len(names)
    dir_bytes_len = -(-entries * 128 // SEC) * SEC
    chunks = [("dir", dir_bytes_len), ("minifat", len(mini_fat_bytes)), ("mini", len(mini_bytes))]
    chunks += [(n, len(pad(streams[n]))) for n in big]
    total = sum(l // SEC for _, l in chunks)
    fat_secs = 1
    while fat_secs * (SEC // 4) < total + fat_secs:
        fat_secs += 1
    fat = [FATSECT] * fat_secs
    where = {}
    for name, length in chunks:
        count = length // SEC
        if count == 0:
            where[name] = END
            continue
        first = len(fat)
        where[name] = first
        fat += [first + i + 1 for i in range(count - 1)] + [END]
    fat += [FREE] * (fat_secs * (SEC // 4) - len(fat))

    def entry(name, typ, child, right, start, size):
        nm = (name.encode("utf-16-le") + b"\0\0") if name else b""
        return (nm.ljust(64, b"\0") + struct.pack("<HBB", len(nm), typ, 1)
                + struct.pack("<III", FREE, right, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
                + struct.pack("<II", start, size) + b"\0" * 4)
    d = entry("Root Entry", 5, 1 if names else FREE, FREE, where["mini"], len(mini))
    for i, n in enumerate(names):
        right = i + 2 if i + 1 < len(names) else FREE
        start = starts[n] if n in starts else where[n]
        d += entry(n, 2, FREE, right, start, len(streams[n]))
    d = d.ljust(dir_bytes_len, b"\0")
    # Unused directory slots are empty entries.
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
              + b"\0" * 6 + struct.pack("<IIIIIIIII", 0, fat_secs, where["dir"], 0, CUT,
                                         where["minifat"], len(mini_fat_bytes) // SEC, END, 0))
    difat = list(range(fat_secs)) + [FREE] * (109 - fat_secs)
    header += struct.pack("<109I", *difat)
    body = struct.pack("<%dI" % len(fat), *fat) + d + mini_fat_bytes + mini_bytes
    for n in big:
        body += pad(streams[n])
    return header + body


def encrypted_xlsx(plain, password, path):
    """ECMA-376 standard encryption (AES-128, SHA-1) of a workbook."""
    import hashlib
    import struct
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    from msoffcrypto.method.ecma376_standard import ECMA376Standard
    salt = bytes(range(16))
    key = ECMA376Standard.makekey_from_password(password, 0x660E, 0x8004, 0x18, 128, 16, salt)
    aes = Cipher(algorithms.AES(key), modes.ECB())
    verifier = bytes(range(100, 116))
    vhash = hashlib.sha1(verifier).digest().ljust(32, b"\0")
    enc = aes.encryptor()
    ev = enc.update(verifier) + enc.update(vhash) + enc.finalize()
    csp = "Microsoft Enhanced RSA and AES Cryptographic Provider\0".encode("utf-16-le")
    header = struct.pack("<IIIIIIII", 0x24, 0, 0x660E, 0x8004, 128, 0x18, 0, 0) + csp
    info = struct.pack("<HHI", 3, 2, 0x24) + struct.pack("<I", len(header)) + header
    info += struct.pack("<I", 16) + salt + ev[:16] + struct.pack("<I", 20) + ev[16:]
    data = plain + b"\0" * (-len(plain) % 16)
    enc = aes.encryptor()
    package = struct.pack("<Q", len(plain)) + enc.update(data) + enc.finalize()
    with open(path, "wb") as f:
        f.write(compound_file({"EncryptionInfo": info, "EncryptedPackage": package}))


def soffice_password(src, dst):
    """LibreOffice saves a copy as .xls with a password (through UNO)."""
    script = r'''
import os, subprocess, sys, tempfile, time, uno
from com.sun.star.beans import PropertyValue
def prop(n, v):
    p = PropertyValue(); p.Name = n; p.Value = v; return p
src, dst = sys.argv[1:3]
home = tempfile.mkdtemp()
pipe = "sorami_fixture_%d" % os.getpid()
proc = subprocess.Popen(["soffice", "--headless", "--norestore", "--invisible", "--accept=pipe,name=%s;urp;" % pipe],
                        env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ctx = uno.getComponentContext()
resolver = ctx.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", ctx)
for i in range(600):
    try:
        remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        time.sleep(0.5)
desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(src)), "_blank", 0, (prop("Hidden", True),))
doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(dst)), (prop("FilterName", "MS Excel 97"), prop("Password", "1234")))
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
proc.wait(60)
'''
    subprocess.run(["/usr/bin/python3", "-c", script, src, dst], check=True, timeout=600)


def make_big(path, rows=200000):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    ws.append(["이용일시", "가맹점명", "이용금액"])
    for i in range(rows):
        ws.append(["2024-07-%02d" % (i % 28 + 1), "가맹점", i])
    wb.save(path)


def make_biff5(path, rows=120):
    """An Excel 5 (BIFF5) workbook: what no writer at hand still makes, so
    its records are written here and xlrd judges the result. Texts are
    stored in code page 949; numbers as NUMBER and RK records; one column
    of dates under a built-in date format."""
    import struct

    def rec(rid, data):
        return struct.pack("<HH", rid, len(data)) + data

    def label(r, c, text):
        raw = text.encode("cp949")
        return rec(0x0204, struct.pack("<HHHH", r, c, 0, len(raw)) + raw)

    def number(r, c, v, xf=0):
        return rec(0x0203, struct.pack("<HHHd", r, c, xf, v))

    def rk(r, c, n):  # an integer RK
        return rec(0x027E, struct.pack("<HHHi", r, c, 0, (n << 2) | 2))

    sheet = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 1996))
    sheet += rec(0x0200, struct.pack("<HHHHH", 0, rows + 1, 0, 4, 0))
    for c, t in enumerate(["이용일시", "가맹점명", "이용금액", "분류"]):
        sheet += label(0, c, t)
    for r in range(1, rows + 1):
        day = dt.datetime(2024, 7, r % 28 + 1, 12 if r % 2 else 0, 40 if r % 2 else 0)
        serial = (day - dt.datetime(1899, 12, 30)).total_seconds() / 86400
        sheet += number(r, 0, serial, 1)
        sheet += label(r, 1, "가맹점 %d호 (카페)" % r)
        sheet += rk(r, 2, 1000 * r) if r % 3 else number(r, 2, 1234.5 + r)
        if r % 4:
            sheet += label(r, 3, "식비")
    sheet += rec(0x000A, b"")

    xf = struct.pack("<HH", 0, 0) + b"\0" * 12      # general
    date_xf = struct.pack("<HH", 0, 14) + b"\0" * 12  # built-in date format 14
    name = "명세".encode("cp949")

    def globals_(sheet_at):
        g = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0, 1996))
        g += rec(0x0042, struct.pack("<H", 949))
        g += rec(0x0022, struct.pack("<H", 0))
        g += rec(0x00E0, xf) + rec(0x00E0, date_xf)
        g += rec(0x0085, struct.pack("<IBBB", sheet_at, 0, 0, len(name)) + name)
        return g + rec(0x000A, b"")
    size = len(globals_(0))
    book = globals_(size) + sheet
    with open(path, "wb") as f:
        f.write(compound_file({"Book": book}))


def make_lo_rich(out, rows):
    """Memos of Korean and Latin runs in fonts of their own, as a statement
    saved from a spreadsheet program holds them: LibreOffice writes each as
    a shared string of several runs, each run with its own properties, so
    that the shared strings of 40,000 rows pass a million XML elements."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("이용내역")
    for c, v in enumerate(["이용일시", "가맹점명", "이용금액", "비고"]):
        ws.write(0, c, v)
    latin = xlwt.easyfont("name Arial")
    hangul = xlwt.easyfont("name 맑은 고딕")
    shops = ["스타벅스", "이마트", "쿠팡", "배달의민족", "교보문고"]
    for r in range(1, rows + 1):
        ws.write(r, 0, "2024-%02d-%02d" % (r % 12 + 1, r % 28 + 1))
        ws.write_rich_text(r, 1, [(shops[r % 5] + " ", hangul), ("Store %d " % r, latin),
                                  ("지점 %d" % (r % 97), hangul)])
        ws.write(r, 2, 1000 + r)
        if r % 3 == 0:
            ws.write(r, 3, "할부 %d개월" % (r % 12 + 2))
    os.makedirs(out, exist_ok=True)
    xls = os.path.join(out, "rich.xls")
    wb.save(xls)
    soffice_convert(xls, "xlsx:Calc MS Excel 2007 XML", out)
    with zipfile.ZipFile(os.path.join(out, "rich.xlsx")) as z:
        sst = z.read("xl/sharedStrings.xml")
    elements = sst.count(b"<") - sst.count(b"</") - sst.count(b"<?")
    if rows >= 40000 and (elements <= 1000000 or b"<r>" not in sst):
        sys.exit("LibreOffice wrote no rich shared strings (%d elements)" % elements)


def main():
    if sys.argv[1] == "--lo-rich":
        make_lo_rich(sys.argv[2], int(sys.argv[3]))
        return
    if sys.argv[1] == "--biff5":
        make_biff5(sys.argv[2])
        return
    if sys.argv[1] == "--big":
        make_big(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 200000)
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if len(sys.argv) > 2 and sys.argv[2] == "--bad-only":
        make_bad(out)
        return
    make_generic(out)
    make_portal(out)
    make_1904(out)
    make_libreoffice(out)
    make_bad(out)


if __name__ == "__main__":
    main()
