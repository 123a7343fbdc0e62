#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the bundled example sample files as tables, the way a user would
start a table of their own: a title row above the header, units in the
headers, one row per mineral analysis with pressure and temperature on the
sample's first row, "n.d." for K2O, an empty Fe2O3 cell where it was not
determined, and a Total column (a formula in the spreadsheets) that the
programs ignore.

  examples/garnet_peridotite.{xlsx,ods,csv}   examples/spinel_peridotite.{...}
  tests/tables/data/*_semicolon.csv          (semicolons and decimal commas,
                                              CR LF and a byte-order mark, as
                                              Excel writes it in a European
                                              locale)

Standard library only; the files are the same bytes on every run.
Usage: scripts/make_example_tables.py  (from anywhere)
"""
import csv
import io
import os
import zipfile
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OXIDES = ["SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"]
HEADER = ["Sample", "P (kbar)", "T (°C)", "Phase"] + OXIDES + ["Total"]
PHASES = {"g": "Grt", "opx": "Opx", "ol": "Ol", "sp": "Spl"}
STAMP = (2024, 1, 1, 0, 0, 0)

EXAMPLES = [
    ("garnet_peridotite", "Garnet peridotite xenoliths: microprobe analyses (wt %) for vantor"),
    ("spinel_peridotite", "Spinel peridotite xenoliths: microprobe analyses (wt %) for brenmar"),
]


def read_sample_file(path):
    """The samples of a sample file: (name, P, T, [(oxide texts, phase)])."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    samples = []
    i = 1
    while lines[i] != "*":
        name = lines[i]
        p, t = lines[i + 1].split()[:2]
        minerals = []
        for k in range(3):
            fields = lines[i + 2 + k].split()
            minerals.append((fields[:11], fields[11]))
        samples.append((name, p, t, minerals))
        i += 5
    return samples


def table_rows(samples):
    """Rows of cells: None for an empty cell, ("n", text) for a number,
    ("s", text) for text, ("f", text) for the Total formula's value."""
    rows = []
    for name, p, t, minerals in samples:
        for k, (oxides, phase) in enumerate(minerals):
            row = [("s", name),
                   ("n", p) if k == 0 else None,
                   ("n", t) if k == 0 else None,
                   ("s", PHASES[phase])]
            total = 0.0
            for label, value in zip(OXIDES, oxides):
                total += float(value)
                if label == "K2O" and float(value) == 0:
                    row.append(("s", "n.d."))
                elif label == "Fe2O3" and float(value) == 0:
                    row.append(None)
                else:
                    row.append(("n", value))
            row.append(("f", "%.2f" % total))
            rows.append(row)
    return rows


def column_letters(index):
    letters = ""
    index += 1
    while index:
        index, r = divmod(index - 1, 26)
        letters = chr(ord("A") + r) + letters
    return letters


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w") as z:
        for name, data, compress in parts:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
            info.external_attr = 0o644 << 16
            z.writestr(info, data.encode("utf-8"))


def write_xlsx(path, title, rows):
    shared = []
    index = {}

    def string_index(text):
        if text not in index:
            index[text] = len(shared)
            shared.append(text)
        return index[text]

    first_data_row = 3
    xml_rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>%s</t></is></c></row>' % escape(title)]
    cells = "".join('<c r="%s2" t="s"><v>%d</v></c>' % (column_letters(c), string_index(h))
                    for c, h in enumerate(HEADER))
    xml_rows.append('<row r="2">%s</row>' % cells)
    for n, row in enumerate(rows, start=first_data_row):
        cells = []
        for c, cell in enumerate(row):
            ref = "%s%d" % (column_letters(c), n)
            if cell is None:
                continue
            kind, text = cell
            if kind == "s":
                cells.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, string_index(text)))
            elif kind == "n":
                cells.append('<c r="%s"><v>%s</v></c>' % (ref, text))
            else:
                cells.append('<c r="%s"><f>SUM(E%d:O%d)</f><v>%s</v></c>' % (ref, n, n, text))
        xml_rows.append('<row r="%d">%s</row>' % (n, "".join(cells)))

    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet %s><sheetData>%s</sheetData></worksheet>' % (ns, "".join(xml_rows)))
    strings = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<sst %s count="%d" uniqueCount="%d">%s</sst>'
               % (ns, len(shared), len(shared),
                  "".join("<si><t>%s</t></si>" % escape(s) for s in shared)))
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<workbook %s xmlns:r="%s"><sheets>'
                '<sheet name="Analyses" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel))
    workbook_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
        '</Relationships>' % (rel, rel))
    root_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>' % rel)
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml"
    content_types = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="%s.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%s.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="%s.sharedStrings+xml"/>'
        '</Types>' % (ct, ct, ct))
    write_zip(path, [
        ("[Content_Types].xml", content_types, True),
        ("_rels/.rels", root_rels, True),
        ("xl/workbook.xml", workbook, True),
        ("xl/_rels/workbook.xml.rels", workbook_rels, True),
        ("xl/worksheets/sheet1.xml", sheet, True),
        ("xl/sharedStrings.xml", strings, True),
    ])


def write_ods(path, title, rows):
    def text_cell(text):
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % escape(text))

    def cells_of(row, n):
        out = []
        empty = 0
        for cell in row:
            if cell is None:
                empty += 1
                continue
            if empty:
                out.append('<table:table-cell table:number-columns-repeated="%d"/>' % empty
                           if empty > 1 else "<table:table-cell/>")
                empty = 0
            kind, text = cell
            if kind == "s":
                out.append(text_cell(text))
            elif kind == "n":
                out.append('<table:table-cell office:value-type="float" office:value="%s">'
                           '<text:p>%s</text:p></table:table-cell>' % (text, text))
            else:
                out.append('<table:table-cell table:formula="of:=SUM([.E%d:.O%d])" '
                           'office:value-type="float" office:value="%s"><text:p>%s</text:p>'
                           '</table:table-cell>' % (n, n, text, text))
        return "".join(out)

    body = ['<table:table table:name="Analyses">',
            '<table:table-column table:number-columns-repeated="%d"/>' % len(HEADER),
            "<table:table-row>%s</table:table-row>" % text_cell(title),
            "<table:table-row>%s</table:table-row>" % "".join(text_cell(h) for h in HEADER)]
    for n, row in enumerate(rows, start=3):
        body.append("<table:table-row>%s</table:table-row>" % cells_of(row, n))
    # A spreadsheet program writes the empty rest of the sheet this way.
    body.append('<table:table-row table:number-rows-repeated="1048550">'
                '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
    body.append("</table:table>")
    content = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document-content '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'office:version="1.3"><office:body><office:spreadsheet>%s'
        '</office:spreadsheet></office:body></office:document-content>' % "".join(body))
    manifest = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
        'manifest:version="1.3">'
        '<manifest:file-entry manifest:full-path="/" manifest:version="1.3" '
        'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
        '</manifest:manifest>')
    write_zip(path, [
        ("mimetype", "application/vnd.oasis.opendocument.spreadsheet", False),
        ("content.xml", content, True),
        ("META-INF/manifest.xml", manifest, True),
    ])


def write_csv(path, title, rows, delimiter=",", decimal=".", line_end="\n", bom=False):
    out = io.StringIO()
    writer = csv.writer(out, delimiter=delimiter, lineterminator=line_end)
    writer.writerow([title])
    writer.writerow(HEADER)
    for row in rows:
        cells = []
        for cell in row:
            if cell is None:
                cells.append("")
            else:
                kind, text = cell
                cells.append(text.replace(".", decimal) if kind in "nf" else text)
        writer.writerow(cells)
    with open(path, "w", encoding="utf-8-sig" if bom else "utf-8", newline="") as f:
        f.write(out.getvalue())


def main():
    for name, title in EXAMPLES:
        rows = table_rows(read_sample_file(os.path.join(ROOT, "examples", name + ".txt")))
        base = os.path.join(ROOT, "examples", name)
        write_xlsx(base + ".xlsx", title, rows)
        write_ods(base + ".ods", title, rows)
        write_csv(base + ".csv", title, rows)
        write_csv(os.path.join(ROOT, "tests", "tables", "data", name + "_semicolon.csv"),
                  title, rows, delimiter=";", decimal=",", line_end="\r\n", bom=True)


if __name__ == "__main__":
    main()
