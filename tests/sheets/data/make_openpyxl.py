#!/usr/bin/python3
# Writes openpyxl.xlsx: a supplier's waybill as Python's openpyxl (and pandas
# through it) saves it; the workbook names its worksheet by an absolute path.
# Run with the system Python where python3-openpyxl is installed.
import os

from openpyxl import Workbook

ROWS = [
    ['Наименование', 'Кол-во', 'Цена'],
    ['Мука пшеничная «Экстра»', 12.5, 45.5],
    ['Сахар "Белый"', 3, 60.25],
    ['Масло сливочное', 10, 120],
    ['Итого', None, '=SUM(C2:C4)'],
]

wb = Workbook()
ws = wb.active
ws.title = 'Накладная'
for row in ROWS:
    ws.append(row)
wb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'openpyxl.xlsx'))
