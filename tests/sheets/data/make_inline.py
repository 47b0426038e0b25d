#!/usr/bin/env python3
# Writes inline.xlsx: a supplier's waybill as accounting and web programs
# export it, every text stored inline in its cell (no shared-strings part),
# prices in a rouble currency format with an escaped blank, a percent, a
# date and a price computed by a formula.
import zipfile

CONTENT_TYPES = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>'''

RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>'''

WORKBOOK = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Накладная" sheetId="1" r:id="rId1"/></sheets>
</workbook>'''

WORKBOOK_RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>'''

# Style 1: roubles; 2: percent; 3: date.
STYLES = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00\\ [$\u20bd-419]"/></numFmts>
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="4">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="10" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
</cellXfs>
</styleSheet>'''


def inline(ref, text):
    text = text.replace('&', '&amp;').replace('<', '&lt;').replace('"', '&quot;')
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def rich(ref, parts):
    runs = ''.join(f'<r><t xml:space="preserve">{p}</t></r>' for p in parts)
    return f'<c r="{ref}" t="inlineStr"><is>{runs}</is></c>'


def num(ref, value, style=0):
    s = f' s="{style}"' if style else ''
    return f'<c r="{ref}"{s}><v>{value}</v></c>'


ROWS = [
    [inline('A1', 'Наименование'), inline('B1', 'Ед.'), inline('C1', 'Кол-во'), inline('D1', 'Цена'),
     inline('E1', 'Рек. цена'), inline('F1', 'Код'), inline('G1', 'Скидка'), inline('H1', 'Дата')],
    [inline('A2', 'Мука пшеничная «Экстра»'), inline('B2', 'кг'), num('C2', 12.5), num('D2', 1234.5, 1),
     num('E2', 1500, 1), inline('F2', '4601234500012'), num('G2', 0.05, 2), num('H2', 46000, 3)],
    [rich('A3', ['Сахар ', '"Белый"']), inline('B3', 'кг'), num('C3', 3),
     '<c r="D3" s="1"><f>C3*20.0833333</f><v>60.25</v></c>', inline('F3', '4601234500029')],
    [inline('A4', 'Масло сливочное'), inline('B4', 'шт'), num('C4', 10), inline('D4', '120,00 руб.')],
    [inline('A5', 'Соль'), inline('B5', 'кг'), num('C5', 1), inline('D5', 'бесплатно')],
]




def write_xlsx(path, rows):
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             + ''.join(f'<row r="{i + 1}">{"".join(cells)}</row>' for i, cells in enumerate(rows))
             + '</sheetData></worksheet>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in [('[Content_Types].xml', CONTENT_TYPES), ('_rels/.rels', RELS),
                           ('xl/workbook.xml', WORKBOOK), ('xl/_rels/workbook.xml.rels', WORKBOOK_RELS),
                           ('xl/styles.xml', STYLES), ('xl/worksheets/sheet1.xml', sheet)]:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode('utf-8'))


if __name__ == '__main__':
    write_xlsx('inline.xlsx', ROWS)
