#!/usr/bin/env python3
# Writes lo-waybill.xlsx, .ods, .xls and .csv: a supplier's waybill as
# LibreOffice Calc saves it (run where soffice is installed). The source has
# a rouble price format, a price and a quantity computed by formulas, a name
# twice and a total row; Calc computes the formulas and keeps their results.
import os
import shutil
import subprocess
import tempfile

from make_inline import inline, num, write_xlsx

ROWS = [
    [inline('A1', 'Наименование'), inline('B1', 'Ед.'), inline('C1', 'Кол-во'), inline('D1', 'Цена'),
     inline('E1', 'Рек. цена'), inline('F1', 'Код')],
    [inline('A2', 'Мука пшеничная «Экстра»'), inline('B2', 'кг'), num('C2', 12.5), num('D2', 45.5, 1),
     num('E2', 60, 1), inline('F2', '4601234500012')],
    [inline('A3', 'Сахар "Белый"'), inline('B3', 'кг'), '<c r="C3"><f>1+2</f></c>',
     '<c r="D3" s="1"><f>120.5/2</f></c>', inline('F3', '4601234500029')],
    [inline('A4', 'Масло сливочное'), inline('B4', 'шт'), num('C4', 10), num('D4', 120, 1)],
    [inline('A5', 'Масло сливочное'), inline('B5', 'шт'), num('C5', 2), num('D5', 118, 1)],
    [inline('A6', 'Итого'), '<c r="D6" s="1"><f>SUM(D2:D5)</f></c>'],
]

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, 'lo-waybill.xlsx')
    write_xlsx(source, ROWS)
    filters = {'xlsx': 'xlsx:Calc MS Excel 2007 XML', 'ods': 'ods', 'xls': 'xls:MS Excel 97',
               'csv': 'csv:Text - txt - csv (StarCalc):44,34,76,1'}
    for ext, target in filters.items():
        out = os.path.join(tmp, ext)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + tmp + '/profile', '--headless',
                        '--convert-to', target, '--outdir', out, source], check=True, capture_output=True)
        shutil.copy(os.path.join(out, 'lo-waybill.' + ext), os.path.join(here, 'lo-waybill.' + ext))
