// Writes sheetjs.xlsx (texts as t="str" cells), sheetjs-sst.xlsx (texts in a
// shared-strings part) and sheetjs.xls (BIFF8): a supplier's waybill as web
// shops export it with the SheetJS library; the total row's name is a text
// formula with its result. Run with node where the npm
// package "xlsx" is installed: NODE_PATH=/that/folder/node_modules node make_sheetjs.js
const path = require('path');
const XLSX = require('xlsx');

const rows = [
    ['Наименование', 'Кол-во', 'Цена'],
    ['Мука пшеничная «Экстра»', 12.5, 45.5],
    ['Сахар "Белый"', 3, 60.25],
    ['Масло сливочное', 10, 120],
    [{t: 's', v: 'Итого', f: '"Ито"&"го"'}, null, 225.75],
];

const book = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), 'Накладная');
const out = (name) => path.join(__dirname, name);
XLSX.writeFile(book, out('sheetjs.xlsx'), {compression: true});
XLSX.writeFile(book, out('sheetjs-sst.xlsx'), {bookSST: true, compression: true});
XLSX.writeFile(book, out('sheetjs.xls'), {bookType: 'biff8'});
