#!/usr/bin/env python3
# Writes the office-*.xls fixtures with an office suite (LibreOffice Calc), never with our reader:
# the workbooks are written as flat OpenDocument files here, then converted by the suite.
#   python3 make_office_fixtures.py fixtures   (needs soffice on the PATH; run by hand)
import os
import subprocess
import sys
import tempfile

HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
<number:date-style style:name="Ndate"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
<number:date-style style:name="Nstamp"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
<number:time-style style:name="Nmmss"><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
<number:time-style style:name="Nelapsed" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
<number:boolean-style style:name="Nbool"><number:boolean/></number:boolean-style>
<style:style style:name="Default" style:family="table-cell"/>
<style:style style:name="cdate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Ndate"/>
<style:style style:name="cstamp" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Nstamp"/>
<style:style style:name="cmmss" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Nmmss"/>
<style:style style:name="celapsed" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Nelapsed"/>
<style:style style:name="cbool" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Nbool"/>
</office:styles>
<office:automatic-styles><style:style style:name="hidden" style:family="table"><style:table-properties table:display="false"/></style:style></office:automatic-styles>
<office:body><office:spreadsheet>
'''
TAIL = '</office:spreadsheet></office:body></office:document>\n'


def s(text):
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % text


def n(value, style=None):
    styled = 'table:style-name="%s" ' % style if style else ''
    return '<table:table-cell %soffice:value-type="float" office:value="%s"/>' % (styled, value)


def d(value, style='cdate'):
    return '<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>' % (style, value)


def f(formula):
    return '<table:table-cell table:formula="of:%s"/>' % formula


def b(value):
    return ('<table:table-cell table:style-name="cbool" office:value-type="boolean" office:boolean-value="%s"/>'
            % value)


def row(*cells):
    return '<table:table-row>' + ''.join(cells) + '</table:table-row>'


def kinds():
    # A hidden first sheet (read first), every kind of cell, formulas of each result kind, long texts.
    body = '<table:table table:name="Oculta" table:style-name="hidden">'
    body += row(s('Código'), n('12.5'), d('2023-12-25'), f('=1+2'), f('=&quot;a&quot;&amp;&quot;b&quot;'),
                f('=1/0'), f('=1=1'), b('true'), b('false'), f('=&quot;&quot;'))
    body += row(n('1'), n('2'), n('3.25'), n('-7'), n('1234567890123456'), n('0.01'), n('123456789'))
    body += row(n('0.00237268518518519', 'cmmss'), n('1.5', 'celapsed'), d('2023-12-25T18:30:00', 'cstamp'),
                f('=C1+1'), f('=NA()'))
    body += row(s('東' * 9000), s('x'))
    body += row(s('é' * 20000))
    body += row('<table:table-cell/>', s('fim'))
    body += '</table:table><table:table table:name="Segunda">' + row(s('segunda')) + '</table:table>'
    return HEAD + body + TAIL


def dates1904():
    head = HEAD.replace('<office:body><office:spreadsheet>\n', '<office:body><office:spreadsheet>\n'
                        '<table:calculation-settings><table:null-date table:date-value="1904-01-01"/>'
                        '</table:calculation-settings>\n')
    body = '<table:table table:name="Datas">'
    body += row(d('1904-01-01'), d('1904-01-01T12:00:00', 'cstamp'), d('2023-12-25'), n('0.75', 'cmmss'))
    return head + body + '</table:table>' + TAIL


def main():
    folder = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        for name, text in (('office-kinds', kinds()), ('office-dates1904', dates1904())):
            source = os.path.join(work, name + '.fods')
            with open(source, 'w', encoding='utf-8') as out:
                out.write(text)
            subprocess.run(['soffice', '--headless', '--convert-to', 'xls:MS Excel 97', '--outdir', folder, source],
                           check=True)


if __name__ == '__main__':
    main()
