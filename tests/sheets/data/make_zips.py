#!/usr/bin/env python3
# Writes the hostile .xlsx files of the reader tests from waybill.xlsx:
# bomb.xlsx, whose first sheet unpacks to 80 MB of blanks (more than any
# waybill or goods list), and liar.xlsx, the same with the sheet's declared
# unpacked size written as 2 KB in the local and the central header.
import struct
import zipfile

BLOWN = 'xl/worksheets/sheet1.xml'
SIZE = 80 * 1024 * 1024

with zipfile.ZipFile('waybill.xlsx') as src, zipfile.ZipFile('bomb.xlsx', 'w', zipfile.ZIP_DEFLATED) as out:
    for info in src.infolist():
        data = src.read(info.filename)
        if info.filename == BLOWN:
            head = data[:data.index(b'<sheetData')]
            data = head + b' ' * (SIZE - len(head)) + data[len(head):]
        out.writestr(info.filename, data, compresslevel=9)

raw = bytearray(open('bomb.xlsx', 'rb').read())
name = BLOWN.encode()
# Local header: signature, ..., uncompressed size at offset 22, name length at 26, name at 30.
pos = 0
while True:
    pos = raw.index(b'PK\x03\x04', pos)
    length = struct.unpack_from('<H', raw, pos + 26)[0]
    if raw[pos + 30:pos + 30 + length] == name:
        struct.pack_into('<I', raw, pos + 22, 2048)
        break
    pos += 4
# Central header: uncompressed size at offset 24, name length at 28, name at 46.
pos = 0
while True:
    pos = raw.index(b'PK\x01\x02', pos)
    length = struct.unpack_from('<H', raw, pos + 28)[0]
    if raw[pos + 46:pos + 46 + length] == name:
        struct.pack_into('<I', raw, pos + 24, 2048)
        break
    pos += 4
open('liar.xlsx', 'wb').write(raw)
