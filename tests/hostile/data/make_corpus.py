#!/usr/bin/env python3
# Writes the hostile corpus of the readers of outside files: spreadsheets made
# from the sheet fixtures (../../sheets/data) and word-processor templates made
# here, each past one of the readers' bounds or damaged, and corpus.tsv: each
# file with what reading it must end in.
#
#   depth       refused: elements nested beyond the bound
#   attributes  refused: an element with more attributes than the bound
#   elements    refused: more elements than the bound
#   declared    refused: an .xls declaring more cells than the bound
#   damaged     refused as damaged
#   any         read within bounds, or refused with a Russian message
#
# The recipes: nest deep, repeat attributes, count elements, inflate declared
# sizes, mutate real files (seeded, so the corpus is the same every time).
# Run from this folder: python3 make_corpus.py
import io
import random
import struct
import zipfile

SHEETS = '../../sheets/data/'
rows = []


def zipped(name, parts, outcome):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as out:
        for part, data in parts:
            method = zipfile.ZIP_STORED if part == 'mimetype' else zipfile.ZIP_DEFLATED
            out.writestr(zipfile.ZipInfo(part, (2024, 1, 1, 0, 0, 0)), data, compress_type=method,
                         compresslevel=9)
    rows.append((name, outcome))


def parts_of(path):
    with zipfile.ZipFile(path) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def replaced(parts, name, change):
    return [(p, change(d) if p == name else d) for p, d in parts]


# ---- word-processor templates -------------------------------------------

W = b'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def docx(body):
    return [('[Content_Types].xml',
             b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             b'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>'),
            ('word/document.xml', b'<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + b'><w:body>' + body +
             b'</w:body></w:document>')]


def wp(text):
    return b'<w:p><w:r><w:t>' + text + b'</w:t></w:r></w:p>'


def odt(body):
    return [('mimetype', b'application/vnd.oasis.opendocument.text'),
            ('content.xml', b'<?xml version="1.0" encoding="UTF-8"?><office:document-content '
             b'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
             b'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
             b'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:text>' + body +
             b'</office:text></office:body></office:document-content>')]


def tp(text):
    return b'<text:p>' + text + b'</text:p>'


def attributes(n):
    return b''.join(b' a%d="1"' % i for i in range(n))


NUM = '&lt;NUM&gt; от &lt;DAT1&gt;'.encode()
WROW = b'<w:tbl><w:tr><w:tc>' + wp(b'&lt;D_LNAM&gt;') + b'</w:tc></w:tr></w:tbl>'
TROW = (b'<table:table><table:table-row><table:table-cell>' + tp(b'&lt;D_LNAM&gt;') +
        b'</table:table-cell></table:table-row></table:table>')
for ext, make, p, row, nest in (('docx', docx, wp, WROW, b'w:sdt'), ('odt', odt, tp, TROW, b'text:span')):
    fine = p(NUM) + row
    zipped('tmpl-fine.' + ext, make(fine), 'any')
    zipped('tmpl-deep257.' + ext, make(fine + b'<%s>' % nest * 257 + b'</%s>' % nest * 257), 'depth')
    zipped('tmpl-deep100000.' + ext, make(b'<%s>' % nest * 100000 + b'</%s>' % nest * 100000), 'depth')
    zipped('tmpl-attrs257.' + ext, make(b'<%s%s/>' % (nest, attributes(257)) + fine), 'attributes')
    zipped('tmpl-attrs5000.' + ext, make(b'<%s%s/>' % (nest, attributes(5000)) + fine), 'attributes')
    zipped('tmpl-elements200001.' + ext, make(b'<%s/>' % nest * 200001), 'elements')
    # The bounds themselves are accepted.
    zipped('tmpl-deep250-attrs250.' + ext,
           make(b'<%s%s>' % (nest, attributes(250)) + b'<%s>' % nest * 249 + p(NUM) + b'</%s>' % nest * 250), 'any')

# ---- spreadsheets -----------------------------------------------------------

for source, sheet in (('waybill.xlsx', 'xl/worksheets/sheet1.xml'), ('waybill.ods', 'content.xml')):
    ext = source.split('.')[1]
    parts = parts_of(SHEETS + source)

    def at_data(change, parts=parts, sheet=sheet):
        tag = b'<sheetData>' if sheet.startswith('xl/') else b'<office:spreadsheet>'
        return replaced(parts, sheet, lambda d: d.replace(tag, tag + change, 1))

    zipped('sheet-deep257.' + ext, at_data(b'<x>' * 257 + b'</x>' * 257), 'depth')
    zipped('sheet-deep200000.' + ext, at_data(b'<x>' * 200000 + b'</x>' * 200000), 'depth')
    zipped('sheet-attrs257.' + ext, at_data(b'<x%s/>' % attributes(257)), 'attributes')
    zipped('sheet-attrs5000.' + ext, at_data(b'<x%s/>' % attributes(5000)), 'attributes')
    zipped('sheet-elements10000001.' + ext, at_data(b'<x/>' * 10000001), 'elements')
    zipped('sheet-deep250-attrs250.' + ext,
           at_data(b'<x%s>' % attributes(250) + b'<x>' * 249 + b'</x>' * 250), 'any')

# An .xlsx declaring the whole sheet as its range, an .ods repeating a styled row to the end.
zipped('sheet-dimension-whole.xlsx',
       replaced(parts_of(SHEETS + 'waybill.xlsx'), 'xl/worksheets/sheet1.xml',
                lambda d: d.replace(b'<sheetData>', b'<dimension ref="A1:XFD1048576"/><sheetData>', 1)), 'any')

# .xls: the sheets' declared ranges (DIMENSIONS) and the count of shared texts
# (SST) inflated in place; the records are found in the file's sectors.
xls = open(SHEETS + 'goods.xls', 'rb').read()


def patched(data, record, offset, fmt, value):
    out = bytearray(data)
    at = 0
    found = 0
    while True:
        at = out.find(record, at)
        if at < 0:
            break
        struct.pack_into(fmt, out, at + 4 + offset, value)
        found += 1
        at += 4
    assert found, record
    return bytes(out)


def written(name, data, outcome):
    open(name, 'wb').write(data)
    rows.append((name, outcome))


DIMENSIONS = b'\x00\x02\x0e\x00'
SST = b'\xfc\x00'
big = patched(patched(xls, DIMENSIONS, 4, '<I', 65536), DIMENSIONS, 10, '<H', 256)
written('sheet-dimensions-65536x256.xls', big, 'declared')
written('sheet-dimensions-3000x100.xls', patched(patched(xls, DIMENSIONS, 4, '<I', 3000), DIMENSIONS, 10, '<H', 100),
        'any')
sst_at = xls.find(SST)
written('sheet-sst-1e8.xls', xls[:sst_at + 8] + struct.pack('<I', 100000000) + xls[sst_at + 12:], 'damaged')

# ---- mutated real files, seeded ------------------------------------------------

random.seed(20261215)
EDITS = [b'<', b'>', b'/', b'"', b'=', b'&', b';', b'99999999', b'<x>', b'</x>', b' a="1"']


def mutate(data):
    data = bytearray(data)
    for _ in range(random.randint(1, 4)):
        if not data:
            break
        at = random.randrange(len(data))
        kind = random.randrange(4)
        if kind == 0:
            data[at:at + 1] = random.choice(EDITS)
        elif kind == 1:
            data[at:at] = data[at:at + random.randrange(200)]
        elif kind == 2:
            del data[at:at + random.randrange(40)]
        else:
            data[at:at] = random.choice(EDITS) * random.randrange(1, 400)
    return bytes(data)


for source in ('waybill.xlsx', 'goods.xlsx', 'waybill.ods', 'goods.ods'):
    parts = parts_of(SHEETS + source)
    xml = [p for p, _ in parts if p.endswith('.xml')]
    for n in range(3):
        target = random.choice(xml)
        zipped('mutated-%s-%d.%s' % (source.split('.')[0], n, source.split('.')[1]), replaced(parts, target, mutate), 'any')
for n in range(4):
    written('mutated-goods-%d.xls' % n, xls[:512] + mutate(xls[512:]), 'any')
for ext, make, p, row in (('docx', docx, wp, WROW), ('odt', odt, tp, TROW)):
    parts = make(p(NUM) + row)
    main = parts[-1][0]
    for n in range(3):
        zipped('mutated-tmpl-%d.%s' % (n, ext), replaced(parts, main, mutate), 'any')

with open('corpus.tsv', 'w') as out:
    out.write('# file\toutcome (see make_corpus.py)\n')
    for name, outcome in rows:
        out.write('%s\t%s\n' % (name, outcome))
