# Opens an xlsx workbook in LibreOffice (headless) and prints its first
# sheet as LibreOffice shows it: one list of cell texts per row, each cell
# as its number format displays it, as JSON.
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

src = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp()
try:
    env = dict(os.environ, HOME=os.path.join(work, "home"))
    # Comma, double quote, UTF-8, from line 1, cells as shown.
    fmt = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"
    subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", fmt, "--outdir", work, src],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    name = os.path.splitext(os.path.basename(src))[0] + ".csv"
    with open(os.path.join(work, name), newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    print(json.dumps({"rows": rows}, ensure_ascii=False))
finally:
    shutil.rmtree(work, ignore_errors=True)
