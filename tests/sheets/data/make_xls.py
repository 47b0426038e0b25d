#!/usr/bin/env python3
# Writes waybill.xls (the waybill of the spreadsheet tests) and goods.xls (the
# goods list of the import tests): minimal BIFF8 workbooks inside an OLE2
# compound file, since no Debian library writes .xls.
import struct

# The goods list of the import tests, as tests/vocs/tst_importtvr.cpp writes it
# into goods.xlsx and goods.ods: a heading, a quoted name with a long unit, a
# name longer than 255 characters, a name without a unit, 50 empty rows, one more.
GOODS_HEAD = ["Товар", "Ед. изм", "Цена"]
GOODS = {1: ('Ручка "Шариковая"', "упаковка большая", 12.5), 2: ("Я" * 300, "шт", 1),
         3: ("Тетрадь", None, 3), 54: ("Ластик", "шт", 2)}
GOODS_LAST = 54

def rec(t, data=b""):
    return struct.pack("<HH", t, len(data)) + data

def ustr16(s):   # BIFF8 string with a 2-byte length, UTF-16
    return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")

def ustr8(s):    # BIFF8 string with a 1-byte length, UTF-16
    return struct.pack("<BB", len(s), 1) + s.encode("utf-16-le")

def write(path, sheet_name, head, lines, last_row):
    strings = list(dict.fromkeys(head + [t for l in lines.values() for t in l if isinstance(t, str)]))



    def xf(font, fmt, style):
        return rec(0x00E0, struct.pack("<HHHBBBBIIH", font, fmt, 0xFFF5 if style else 0x0001, 0x20, 0, 0, 0, 0, 0, 0x20C0))

    def globals_(sheet_offset):
        g = rec(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 6))
        g += rec(0x0042, struct.pack("<H", 1200))
        g += rec(0x0022, struct.pack("<H", 0))
        for _ in range(4):
            g += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + ustr8("Arial"))
        for _ in range(15):
            g += xf(0, 0, True)
        g += xf(0, 0, False)
        g += rec(0x0085, struct.pack("<IBB", sheet_offset, 0, 0) + ustr8(sheet_name))
        sst = struct.pack("<II", len(strings), len(strings)) + b"".join(ustr16(s) for s in strings)
        g += rec(0x00FC, sst)
        g += rec(0x000A)
        return g

    def sheet():
        s = rec(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 6))
        s += rec(0x0200, struct.pack("<IIHHH", 0, last_row, 0, len(head), 0))
        def text(r, c, t): return rec(0x00FD, struct.pack("<HHHI", r, c, 15, strings.index(t)))
        def num(r, c, v): return rec(0x0203, struct.pack("<HHHd", r, c, 15, v))
        def formula(r, c, v):
            # A constant formula ("=45.5", "=\"Соль\"") with its last result.
            if isinstance(v, str):
                tokens = struct.pack("<BBB", 0x17, len(v), 1) + v.encode("utf-16-le")
                result = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
                tail = rec(0x0207, ustr16(v))
            else:
                tokens = struct.pack("<Bd", 0x1F, v)
                result = struct.pack("<d", v)
                tail = b""
            return rec(0x0006, struct.pack("<HHH", r, c, 15) + result + struct.pack("<HIH", 0, 0, len(tokens))
                       + tokens) + tail
        for c, t in enumerate(head):
            s += text(0, c, t)
        for r, cells in lines.items():
            for c, v in enumerate(cells):
                if isinstance(v, tuple):
                    s += formula(r, c, v[1])
                elif v is not None:
                    s += text(r, c, v) if isinstance(v, str) else num(r, c, v)
        return s + rec(0x000A)

    size = len(globals_(0))
    stream = globals_(size) + sheet()
    stream += b"\0" * max(0, 4096 - len(stream))   # big enough for normal sectors
    stream += b"\0" * (-len(stream) % 512)
    nsec = len(stream) // 512

    ENDC, FREE, FATS, NOS = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
    fat = [FATS] + [i + 2 for i in range(nsec - 1)] + [ENDC] + [ENDC]   # FAT, stream, directory
    dir_sector = 1 + nsec
    fat += [FREE] * (128 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
    header += b"\0" * 6 + struct.pack("<IIIIIIII", 0, 1, dir_sector, 0, 4096, ENDC, 0, ENDC) + struct.pack("<I", 0)
    header += struct.pack("<109I", 0, *([FREE] * 108))

    def entry(name, typ, child, start, size):
        n = (name + "\0").encode("utf-16-le") if name else b""
        return n.ljust(64, b"\0") + struct.pack("<HBBIII", len(n), typ, 1, NOS, NOS, child) + b"\0" * 16 \
            + struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<IQ", start, size)

    directory = entry("Root Entry", 5, 1, ENDC, 0) + entry("Workbook", 2, NOS, 1, len(globals_(size) + sheet()) if False else len(stream))
    directory += entry("", 0, NOS, 0, 0) * 2
    with open(path, "wb") as f:
        f.write(header + struct.pack("<128I", *fat) + stream + directory)


write("waybill.xls", "Накладная", ["Наименование", "Ед.", "Кол-во", "Цена"],
      {1: ("Мука пшеничная «Экстра»", "кг", 12.5, 45.5), 2: ('Сахар "Белый"', "кг", 3, 60.25),
       3: ("Масло сливочное", "шт", 10, 120), 54: ("Соль", "кг", 1, 15)}, 55)
write("goods.xls", "Товары", GOODS_HEAD, GOODS, GOODS_LAST + 1)
# A supplier's waybill whose prices and one name are formulas (kept results only).
write("formulas.xls", "Накладная", ["Наименование", "Ед.", "Кол-во", "Цена"],
      {1: ("Мука пшеничная «Экстра»", "кг", 12.5, ("=", 45.5)), 2: (("=", 'Сахар "Белый"'), "кг", ("=", 3.0), 60.25),
       3: ("Масло сливочное", "шт", 10, ("=", 120.0))}, 4)
