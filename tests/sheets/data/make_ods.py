#!/usr/bin/env python3
# Writes the .ods files of the reader tests, laid out as other spreadsheet
# programs write them: calc.ods (value types, number styles without their code,
# merged and repeated cells, a styled parent style) and huge.ods (repeats that
# would make billions of cells).
import zipfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')

STYLES = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles {NS} office:version="1.3"><office:styles>
<style:style style:name="Default" style:family="table-cell"/>
<style:style style:name="Итог" style:family="table-cell" style:parent-style-name="Default">
 <style:table-cell-properties fo:border="0.06pt solid #000000"/>
 <style:paragraph-properties fo:text-align="center"/>
 <style:text-properties fo:font-weight="700"/>
</style:style>
</office:styles></office:document-styles>'''

CALC = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS} office:version="1.3"><office:automatic-styles>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2.5cm"/></style:style>
<number:number-style style:name="N1"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<number:date-style style:name="N2"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:percentage-style style:name="N3"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:currency-style style:name="N4"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol>руб.</number:currency-symbol></number:currency-style>
<number:time-style style:name="N5"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
<number:number-style style:name="N6" number:title="#0.0"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N3"/>
<style:style style:name="ce4" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N4"/>
<style:style style:name="ce5" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N5"/>
<style:style style:name="ce6" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:wrap-option="wrap"/></style:style>
<style:style style:name="ce7" style:family="table-cell" style:parent-style-name="Итог" style:data-style-name="N1"><style:table-cell-properties fo:border-top="none"/></style:style>
<style:style style:name="ce8" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N6"/>
</office:automatic-styles><office:body><office:spreadsheet>
<table:table table:name="Данные">
<table:table-column table:style-name="co1" table:number-columns-repeated="2" table:default-cell-style-name="Default"/>
<table:table-column table:number-columns-repeated="1022"/>
<table:table-row>
 <table:table-cell table:style-name="ce1" office:value-type="float" office:value="12.5"><text:p>12,50</text:p></table:table-cell>
 <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2026-12-13"><text:p>13.12.2026</text:p></table:table-cell>
 <table:table-cell table:style-name="ce3" office:value-type="percentage" office:value="0.125"><text:p>12,50%</text:p></table:table-cell>
 <table:table-cell table:style-name="ce4" office:value-type="currency" office:currency="RUB" office:value="1500"><text:p>1 500,00 руб.</text:p></table:table-cell>
 <table:table-cell table:style-name="ce5" office:value-type="time" office:time-value="PT10H30M00S"><text:p>10:30:00</text:p></table:table-cell>
 <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>ИСТИНА</text:p></table:table-cell>
 <table:table-cell office:value-type="date" office:date-value="2026-12-13T06:00:00"/>
 <table:table-cell table:style-name="ce8" office:value-type="float" office:value="2"/>
 <table:table-cell table:number-columns-repeated="1016"/>
</table:table-row>
<table:table-row>
 <table:table-cell table:style-name="ce6" office:value-type="string"><office:annotation><text:p>примечание</text:p></office:annotation><text:p>  две  <text:span>части</text:span> </text:p><text:p>вторая<text:tab/>строка<text:line-break/>третья<text:s text:c="2"/></text:p></table:table-cell>
 <table:table-cell table:style-name="ce7" office:value-type="float" office:value="7"/>
 <table:table-cell table:number-columns-repeated="1022"/>
</table:table-row>
<table:table-row>
 <table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>объединено</text:p></table:table-cell>
 <table:covered-table-cell/>
 <table:table-cell office:value-type="string"><text:p>после</text:p></table:table-cell>
 <table:table-cell table:number-columns-repeated="1021"/>
</table:table-row>
<table:table-row-group>
<table:table-row table:number-rows-repeated="3">
 <table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>
 <table:table-cell table:number-columns-repeated="1022"/>
</table:table-row>
</table:table-row-group>
<table:table-row>
 <table:table-cell table:formula="of:=SUM([.A1:.B1])" office:value-type="float" office:value="25"/>
 <table:table-cell table:formula="of:=[.F6]&amp;&quot;!&quot;" office:value-type="string" office:string-value="x!"><text:p>x!</text:p></table:table-cell>
 <table:table-cell table:style-name="ce7"/>
</table:table-row>
<table:table-row table:number-rows-repeated="1048569"><table:table-cell table:style-name="ce7" table:number-columns-repeated="1024"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document-content>'''

ROW = '<table:table-row table:number-rows-repeated="1048576"><table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="16384"/></table:table-row>'
BLANKS = '<table:table-row table:number-rows-repeated="1048576"><table:table-cell office:value-type="string"><text:p>' + '<text:s text:c="2000000000"/>' * 2000 + '</text:p></table:table-cell></table:table-row>'
HUGE = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {NS}><office:body><office:spreadsheet>
<table:table table:name="Строки"><table:table-column table:number-columns-repeated="2000000000"/>{ROW}</table:table>
</office:spreadsheet></office:body></office:document-content>'''
BLANK = HUGE.replace(ROW, BLANKS)


def write(name, content, styles=None):
    with zipfile.ZipFile(name, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        if styles:
            z.writestr("styles.xml", styles, zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


write("calc.ods", CALC, STYLES)
write("huge.ods", HUGE)
write("blanks.ods", BLANK)
