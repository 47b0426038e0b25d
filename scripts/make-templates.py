#!/usr/bin/env python3
"""Builds the print templates a new store starts with.

Writes data/PrintTemplates/<name>.docx and <name>.odt for every template below.
The documents carry the text markers of the document header ("<NUM>", "<DAT1>",
"<P_LNAM>", ...) and one table row with line tags ("<D_LNAM>", "<D_KOL>", ...)
that printing repeats once per document line.

The output is reproducible: the same script gives the same bytes, so the files
are kept in the repository and rebuilt only when this script changes.

    scripts/make-templates.py [OUTPUT_FOLDER]
"""

import os
import sys
import zipfile
from xml.sax.saxutils import escape

# Fixed time stamp of every archive member.
STAMP = (2024, 1, 1, 0, 0, 0)

# ---------------------------------------------------------------------------
# The documents: a list of blocks.
#   ("p", text, style)          a paragraph; "\t" in the text is a tab
#   ("table", widths_cm, aligns, rows)
#       rows: list of rows; a row is a list of cells; a cell is a text or a
#       list of (text, style) paragraphs
# Paragraph styles: "title", "normal", "bold", "right", "small", "big",
# "center", "head" (table heading).
# Column alignments: "l", "c", "r".
# ---------------------------------------------------------------------------

SIGN_GAP = "_" * 22


def party_lines(label, prefix):
    return [
        ("p", f"{label}: <{prefix}_LNAM>", "bold"),
        ("p", f"Адрес: <{prefix}_CITY>, <{prefix}_ADDRESS>, тел. <{prefix}_TEL>", "normal"),
    ]


def bank_line(prefix):
    return ("p", f"Р/с <{prefix}_RS> в <{prefix}_INBANK>, МФО <{prefix}_MFO>", "normal")


def tax_line(prefix):
    return ("p", f"ИНН <{prefix}_INDN>, № свидетельства <{prefix}_NUMS>, код <{prefix}_ID>", "normal")


def lines_table(columns):
    """A table with a heading row and one row of line tags.

    columns: list of (heading, tag, width_cm, align)
    """
    widths = [c[2] for c in columns]
    aligns = [c[3] for c in columns]
    heading = [[(c[0], "head")] for c in columns]
    tagged = [f"<{c[1]}>" for c in columns]
    return ("table", widths, aligns, [heading, tagged])


def signatures(left, right):
    return ("p", f"{left}: {SIGN_GAP}\t{right}: {SIGN_GAP}", "normal")


def spacer():
    return ("p", "", "normal")


INCOMING = [
    ("p", "ПРИХОДНАЯ НАКЛАДНАЯ № <NUM> от <DAT1>", "title"),
    *party_lines("Поставщик", "P"),
    *party_lines("Получатель", "O"),
    spacer(),
    lines_table([
        ("№", "D_NOPP", 0.9, "c"),
        ("Наименование товара", "D_LNAM", 5.1, "l"),
        ("Ед. изм.", "D_EI", 1.3, "c"),
        ("Кол-во", "D_KOL", 1.7, "r"),
        ("Цена закупки", "D_UCH", 2.0, "r"),
        ("Сумма закупки", "D_SUCH", 2.1, "r"),
        ("Цена продажи", "D_PROD", 2.0, "r"),
        ("Сумма продажи", "D_SPROD", 2.1, "r"),
    ]),
    spacer(),
    ("p", "Итого по ценам закупки: <SUCH> <CONST_CURR>", "right"),
    ("p", "Итого по ценам продажи: <SPROD> <CONST_CURR>", "right"),
    ("p", "Примечание: <COMMENT>", "normal"),
    spacer(),
    signatures("Сдал", "Принял"),
]

OUTGOING = [
    ("p", "РАСХОДНАЯ НАКЛАДНАЯ № <NUM> от <DAT1>", "title"),
    *party_lines("Поставщик", "O"),
    bank_line("O"),
    *party_lines("Покупатель", "P"),
    spacer(),
    lines_table([
        ("№", "D_NOPP", 0.9, "c"),
        ("Наименование товара", "D_LNAM", 8.4, "l"),
        ("Ед. изм.", "D_EI", 1.4, "c"),
        ("Кол-во", "D_KOL", 2.0, "r"),
        ("Цена", "D_PROD", 2.2, "r"),
        ("Сумма", "D_SPROD", 2.3, "r"),
    ]),
    spacer(),
    ("p", "Всего на сумму: <SPROD> <CONST_CURR>", "right"),
    ("p", "Примечание: <COMMENT>", "normal"),
    spacer(),
    signatures("Отпустил", "Получил"),
]


def tax_number_table():
    """The tax numbers of both sides, one character per box."""
    widths = [4.2] + [1.06] * 12
    aligns = ["l"] + ["c"] * 12
    rows = []
    for label, prefix in (("ИНН поставщика", "O_INDN"), ("ИНН покупателя", "P_INDN")):
        rows.append([[(label, "small")]] + [f"<{prefix}-{i}>" for i in range(1, 13)])
    return ("table", widths, aligns, rows)


OUTGOING_VAT = [
    ("p", "РАСХОДНАЯ НАКЛАДНАЯ № <NUM> от <DAT1_FULL> г.", "title"),
    *party_lines("Поставщик", "O"),
    tax_line("O"),
    bank_line("O"),
    *party_lines("Покупатель", "P"),
    tax_line("P"),
    bank_line("P"),
    spacer(),
    tax_number_table(),
    spacer(),
    lines_table([
        ("№", "D_NOPP", 0.9, "c"),
        ("Наименование товара", "D_LNAM", 7.0, "l"),
        ("Ед. изм.", "D_EI", 1.4, "c"),
        ("Кол-во", "D_KOL", 1.9, "r"),
        ("Цена без НДС", "D_PRODWONDS", 2.8, "r"),
        ("Сумма без НДС", "D_SPRODWONDS", 3.2, "r"),
    ]),
    spacer(),
    ("p", "Всего без НДС: <SPRODWONDS> <CONST_CURR>", "right"),
    ("p", "НДС <CONST_NDS>%: <SPRODNDS> <CONST_CURR>", "right"),
    ("p", "Всего с НДС: <SPROD> <CONST_CURR>", "right"),
    ("p", "Примечание: <COMMENT>", "normal"),
    spacer(),
    signatures("Отпустил", "Получил"),
]

PRICE_TAGS = [
    ("p", "<O_LNAM>", "small"),
    ("table", [7.0, 5.2, 5.0], ["l", "c", "l"], [[
        [("<D_LNAM>", "bold")],
        [("<D_PROD> <CONST_CURR>", "big"), ("за <D_EI>", "center")],
        [("<D_BARCODE>", "small"), ("Дата: <DAT1>", "small"), ("Подпись: " + "_" * 12, "small")],
    ]]),
]

REQUEST = [
    ("p", "ЗАЯВКА № <NUM> от <DAT1>", "title"),
    *party_lines("Заказчик", "P"),
    ("p", "Исполнитель: <O_LNAM>, тел. <O_TEL>", "normal"),
    spacer(),
    lines_table([
        ("№", "D_NOPP", 0.9, "c"),
        ("Наименование товара", "D_LNAM", 6.6, "l"),
        ("Ед. изм.", "D_EI", 1.4, "c"),
        ("Заказано", "D_KOL", 1.9, "r"),
        ("Выдано", "D_KOL2", 1.9, "r"),
        ("Цена", "D_PROD", 2.1, "r"),
        ("Сумма", "D_SPROD", 2.4, "r"),
    ]),
    spacer(),
    ("p", "Итого: <SPROD> <CONST_CURR>", "right"),
    ("p", "Примечание: <COMMENT>", "normal"),
    spacer(),
    signatures("Заявку принял", "Заказчик"),
]

DOCUMENTS = {
    "Приходная накладная": INCOMING,
    "Расходная накладная": OUTGOING,
    "Расходная накладная НДС": OUTGOING_VAT,
    "Ценники": PRICE_TAGS,
    "Заявка": REQUEST,
}

# Text properties of the paragraph styles: (bold, size in points, alignment).
STYLES = {
    "title": (True, 14, "c"),
    "normal": (False, 11, "l"),
    "bold": (True, 11, "l"),
    "right": (True, 11, "r"),
    "small": (False, 9, "l"),
    "big": (True, 16, "c"),
    "center": (False, 11, "c"),
    "head": (True, 10, "c"),
}
TABLE_TEXT_SIZE = 10
CM_TWIPS = 567


def cell_paragraphs(cell, align):
    """A cell as (text, style, alignment) paragraphs."""
    if isinstance(cell, str):
        return [(cell, None, align)]
    return [(text, style, STYLES[style][2]) for text, style in cell]


# ---------------------------------------------------------------------------
# Office Open XML (.docx)
# ---------------------------------------------------------------------------

W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
DOCX_ALIGN = {"l": "left", "c": "center", "r": "right"}


def docx_runs(text, bold, size):
    props = ""
    if bold:
        props += "<w:b/><w:bCs/>"
    props += f'<w:sz w:val="{size * 2}"/><w:szCs w:val="{size * 2}"/>'
    parts = []
    for i, piece in enumerate(text.split("\t")):
        if i:
            parts.append(f"<w:r><w:rPr>{props}</w:rPr><w:tab/></w:r>")
        if piece:
            parts.append(f'<w:r><w:rPr>{props}</w:rPr><w:t xml:space="preserve">{escape(piece)}</w:t></w:r>')
    return "".join(parts)


def docx_paragraph(text, style, align=None, size=None):
    bold, default_size, default_align = STYLES[style] if style else (False, TABLE_TEXT_SIZE, "l")
    align = align or default_align
    size = size or default_size
    ppr = ""
    if "\t" in text:
        ppr += f'<w:tabs><w:tab w:val="left" w:pos="{int(9.0 * CM_TWIPS)}"/></w:tabs>'
    if style == "title":
        ppr += '<w:spacing w:after="120"/>'
    ppr += f'<w:jc w:val="{DOCX_ALIGN[align]}"/>'
    return f"<w:p><w:pPr>{ppr}</w:pPr>{docx_runs(text, bold, size)}</w:p>"


def docx_table(widths, aligns, rows):
    border = 'w:val="single" w:sz="4" w:space="0" w:color="000000"'
    twips = [round(w * CM_TWIPS) for w in widths]
    out = ["<w:tbl><w:tblPr>",
           f'<w:tblW w:w="{sum(twips)}" w:type="dxa"/>',
           "<w:tblBorders>",
           "".join(f"<w:{side} {border}/>" for side in ("top", "left", "bottom", "right", "insideH", "insideV")),
           "</w:tblBorders>",
           '<w:tblLayout w:type="fixed"/>',
           '<w:tblCellMar><w:left w:w="57" w:type="dxa"/><w:right w:w="57" w:type="dxa"/></w:tblCellMar>',
           "</w:tblPr><w:tblGrid>",
           "".join(f'<w:gridCol w:w="{t}"/>' for t in twips),
           "</w:tblGrid>"]
    for row in rows:
        out.append("<w:tr>")
        for cell, width, align in zip(row, twips, aligns):
            out.append(f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/><w:vAlign w:val="center"/></w:tcPr>')
            for text, style, palign in cell_paragraphs(cell, align):
                out.append(docx_paragraph(text, style, palign))
            out.append("</w:tc>")
        out.append("</w:tr>")
    out.append("</w:tbl>")
    return "".join(out)


def docx_document(blocks):
    body = []
    for block in blocks:
        if block[0] == "p":
            body.append(docx_paragraph(block[1], block[2]))
        else:
            body.append(docx_table(*block[1:]))
    # The body ends with a paragraph, never with a table.
    if blocks and blocks[-1][0] == "table":
        body.append("<w:p/>")
    section = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
               '<w:pgMar w:top="1134" w:right="850" w:bottom="1134" w:left="1134" '
               'w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>')
    return (XML_HEAD + f'<w:document xmlns:w="{W_NS}" xmlns:r="{R_NS}"><w:body>'
            + "".join(body) + section + "</w:body></w:document>")


DOCX_STYLES = (XML_HEAD + f'<w:styles xmlns:w="{W_NS}">'
               "<w:docDefaults><w:rPrDefault><w:rPr>"
               '<w:rFonts w:ascii="Times New Roman" w:eastAsia="Times New Roman" '
               'w:hAnsi="Times New Roman" w:cs="Times New Roman"/>'
               '<w:sz w:val="22"/><w:szCs w:val="22"/>'
               '<w:lang w:val="ru-RU" w:eastAsia="ru-RU" w:bidi="ar-SA"/>'
               "</w:rPr></w:rPrDefault>"
               '<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>'
               "</w:docDefaults>"
               '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>'
               '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>'
               '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar>'
               '<w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>'
               '<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>'
               "</w:tblCellMar></w:tblPr></w:style>"
               "</w:styles>")

DOCX_CONTENT_TYPES = (
    XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    "</Types>")

DOCX_PACKAGE_RELS = (
    XML_HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" '
    'Target="docProps/core.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" '
    'Target="docProps/app.xml"/>'
    "</Relationships>")

DOCX_DOCUMENT_RELS = (
    XML_HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" '
    'Target="styles.xml"/>'
    "</Relationships>")

DOCX_APP = (XML_HEAD + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
            "<Application>Pantrix</Application></Properties>")


def docx_core(title):
    return (XML_HEAD + '<cp:coreProperties '
            'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f"<dc:title>{escape(title)}</dc:title><dc:language>ru-RU</dc:language></cp:coreProperties>")


def docx_parts(title, blocks):
    return [
        ("[Content_Types].xml", DOCX_CONTENT_TYPES, True),
        ("_rels/.rels", DOCX_PACKAGE_RELS, True),
        ("docProps/core.xml", docx_core(title), True),
        ("docProps/app.xml", DOCX_APP, True),
        ("word/_rels/document.xml.rels", DOCX_DOCUMENT_RELS, True),
        ("word/styles.xml", DOCX_STYLES, True),
        ("word/document.xml", docx_document(blocks), True),
    ]


# ---------------------------------------------------------------------------
# OpenDocument text (.odt)
# ---------------------------------------------------------------------------

ODF_NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
}
ODT_MIMETYPE = "application/vnd.oasis.opendocument.text"
ODT_ALIGN = {"l": "start", "c": "center", "r": "end"}
FONT_DECLS = ('<office:font-face-decls><style:font-face style:name="Times New Roman" '
              "svg:font-family=\"'Times New Roman'\" style:font-family-generic=\"roman\" "
              'style:font-pitch="variable"/></office:font-face-decls>')


def odf_ns(*prefixes):
    return " ".join(f'xmlns:{p}="{ODF_NS[p]}"' for p in prefixes)


def odt_paragraph_style_name(style, align, in_table):
    return f"P_{style or 'cell'}_{align}_{'t' if in_table else 'b'}"


def odt_paragraph_style(name, style, align, in_table):
    bold, size, _ = STYLES[style] if style else (False, TABLE_TEXT_SIZE, align)
    text_props = f'style:font-name="Times New Roman" fo:font-size="{size}pt"'
    if bold:
        text_props += ' fo:font-weight="bold"'
    para_props = f'fo:text-align="{ODT_ALIGN[align]}"'
    if style == "title":
        para_props += ' fo:margin-bottom="0.2cm"'
    tabs = ""
    if not in_table:
        tabs = ('<style:tab-stops><style:tab-stop style:position="9cm"/></style:tab-stops>')
    return (f'<style:style style:name="{name}" style:family="paragraph" style:parent-style-name="Standard">'
            f"<style:paragraph-properties {para_props}>{tabs}</style:paragraph-properties>"
            f"<style:text-properties {text_props}/></style:style>")


def odt_text(text):
    out = []
    for i, piece in enumerate(text.split("\t")):
        if i:
            out.append("<text:tab/>")
        out.append(escape(piece))
    return "".join(out)


def odt_content(blocks):
    styles = {}
    body = []
    table_number = 0

    def paragraph(text, style, align, in_table):
        align = align or STYLES[style][2]
        name = odt_paragraph_style_name(style, align, in_table)
        if name not in styles:
            styles[name] = odt_paragraph_style(name, style, align, in_table)
        return f'<text:p text:style-name="{name}">{odt_text(text)}</text:p>'

    for block in blocks:
        if block[0] == "p":
            body.append(paragraph(block[1], block[2], None, False))
            continue
        _, widths, aligns, rows = block
        table_number += 1
        tname = f"Table{table_number}"
        styles[tname] = (f'<style:style style:name="{tname}" style:family="table">'
                         f'<style:table-properties style:width="{sum(widths):.2f}cm" table:align="left"/></style:style>')
        body.append(f'<table:table table:name="{tname}" table:style-name="{tname}">')
        for i, width in enumerate(widths):
            cname = f"{tname}.C{i + 1}"
            styles[cname] = (f'<style:style style:name="{cname}" style:family="table-column">'
                             f'<style:table-column-properties style:column-width="{width:.2f}cm"/></style:style>')
            body.append(f'<table:table-column table:style-name="{cname}"/>')
        for row in rows:
            body.append("<table:table-row>")
            for cell, align in zip(row, aligns):
                body.append('<table:table-cell table:style-name="Cell" office:value-type="string">')
                for text, style, palign in cell_paragraphs(cell, align):
                    body.append(paragraph(text, style, palign, True))
                body.append("</table:table-cell>")
            body.append("</table:table-row>")
        body.append("</table:table>")

    styles["Cell"] = ('<style:style style:name="Cell" style:family="table-cell">'
                      '<style:table-cell-properties style:vertical-align="middle" fo:padding="0.05cm" '
                      'fo:border="0.5pt solid #000000"/></style:style>')
    automatic = "".join(styles[k] for k in sorted(styles))
    return (XML_HEAD.replace(' standalone="yes"', "")
            + f'<office:document-content {odf_ns("office", "style", "text", "table", "fo", "svg")} '
            'office:version="1.2">'
            + FONT_DECLS
            + f"<office:automatic-styles>{automatic}</office:automatic-styles>"
            + "<office:body><office:text>" + "".join(body) + "</office:text></office:body>"
            + "</office:document-content>")


ODT_STYLES = (
    XML_HEAD.replace(' standalone="yes"', "")
    + f'<office:document-styles {odf_ns("office", "style", "text", "table", "fo", "svg")} office:version="1.2">'
    + FONT_DECLS
    + "<office:styles>"
    '<style:default-style style:family="paragraph">'
    '<style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0cm"/>'
    '<style:text-properties style:font-name="Times New Roman" fo:font-size="11pt" fo:language="ru" fo:country="RU"/>'
    "</style:default-style>"
    '<style:style style:name="Standard" style:family="paragraph" style:class="text"/>'
    "</office:styles>"
    "<office:automatic-styles>"
    '<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
    'fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="2cm" fo:margin-bottom="2cm" '
    'fo:margin-left="2cm" fo:margin-right="1.5cm"/></style:page-layout>'
    "</office:automatic-styles>"
    '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>'
    "</office:master-styles>"
    "</office:document-styles>")

ODT_MANIFEST = (
    XML_HEAD.replace(' standalone="yes"', "")
    + '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
    f'<manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="{ODT_MIMETYPE}"/>'
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
    '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
    '<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>'
    "</manifest:manifest>")


def odt_meta(title):
    return (XML_HEAD.replace(' standalone="yes"', "")
            + f'<office:document-meta {odf_ns("office", "meta", "dc")} office:version="1.2"><office:meta>'
            f"<meta:generator>Pantrix</meta:generator><dc:title>{escape(title)}</dc:title>"
            "<dc:language>ru-RU</dc:language></office:meta></office:document-meta>")


def odt_parts(title, blocks):
    return [
        # The media type comes first and is stored uncompressed, so that it can be
        # recognised at a fixed place in the file.
        ("mimetype", ODT_MIMETYPE, False),
        ("content.xml", odt_content(blocks), True),
        ("styles.xml", ODT_STYLES, True),
        ("meta.xml", odt_meta(title), True),
        ("META-INF/manifest.xml", ODT_MANIFEST, True),
    ]


# ---------------------------------------------------------------------------


def write_zip(path, parts):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, text, compress in parts:
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
            info.create_system = 0
            info.external_attr = 0
            z.writestr(info, text.encode("utf-8"), compresslevel=9 if compress else None)
    os.replace(tmp, path)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data", "PrintTemplates")
    os.makedirs(out, exist_ok=True)
    for title, blocks in DOCUMENTS.items():
        write_zip(os.path.join(out, title + ".docx"), docx_parts(title, blocks))
        write_zip(os.path.join(out, title + ".odt"), odt_parts(title, blocks))
        print(title)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
