/*
 * Composes the XML parts of a workbook as byte strings and lists them as zip members. The sheet,
 * shared-string and style helpers wrap fragments made by the caller in their root elements;
 * XlsxMembers ties the parts together with relationships, and MakeXlsx packs that list for a book
 * of one sheet. Fragments go in as they are, neither escaped nor checked, so a caller can pass
 * malformed XML on purpose.
 */
#pragma once

// Building .xlsx workbooks for tests: by hand, member by member, where a case needs XML that
// libxlsxwriter never writes.

#include "ZipFixtures.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

inline QByteArray SheetXml(const QByteArray& ASheetData, const QByteArray& APrefix = {})
{
    // With a prefix "x" the elements become <x:worksheet> under xmlns:x; without one they take the
    // default namespace. The caller's rows must carry the same prefix.
    const QByteArray p = APrefix.isEmpty() ? QByteArray() : APrefix + ':';
    const QByteArray ns = APrefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + APrefix;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p + "worksheet " + ns
           + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + p + "sheetData>" + ASheetData + "</"
           + p + "sheetData></" + p + "worksheet>";
}

// A cell of type "s" names an <si> item by its position here, counted from 0.
inline QByteArray SharedStringsXml(const QByteArray& AItems)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           + AItems + "</sst>";
}

// A cell's s attribute counts the <xf> entries of ACellXfs from 0. The date format in cellStyleXfs
// must not be counted: a reader that did so would show plain cells as dates.
inline QByteArray StylesXml(const QByteArray& ANumFmts, const QByteArray& ACellXfs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts>"
           + ANumFmts + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" + ACellXfs
           + "</cellXfs></styleSheet>";
}

// A workbook of the given sheets (in workbook order, each a part name and its XML), with optional
// shared strings and styles.
inline QList<TZipMember> XlsxMembers(const QList<QPair<QString, QByteArray>>& ASheets,
                                     const QByteArray& ASharedStrings = {}, const QByteArray& AStyles = {},
                                     bool ADate1904 = false)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray sheets;
    QByteArray relations;
    QList<TZipMember> members;
    for (int i = 0; i < ASheets.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        sheets += "<sheet name=\"Sheet" + QByteArray::number(i + 1) + "\" sheetId=\"" + QByteArray::number(i + 1)
                  + "\" r:id=\"" + id + "\"/>";
        // The target is relative to the folder of workbook.xml, so "worksheets/sheet1.xml" names
        // the member "xl/worksheets/sheet1.xml".
        relations += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\""
                     + ASheets.at(i).first.toUtf8() + "\"/>";
        members << TZipMember{QStringLiteral("xl/") + ASheets.at(i).first, ASheets.at(i).second};
    }
    if (!ASharedStrings.isEmpty()) {
        relations += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        members << TZipMember{QStringLiteral("xl/sharedStrings.xml"), ASharedStrings};
    }
    if (!AStyles.isEmpty()) {
        // This target is absolute where the others are relative, so a reader has to resolve both
        // forms.
        relations += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"/xl/styles.xml\"/>";
        members << TZipMember{QStringLiteral("xl/styles.xml"), AStyles};
    }
    // Each prepend goes before the last, so the list ends up as content types, package
    // relationships, workbook, workbook relationships, then the sheets, strings and styles. Tests
    // count on this order: the first sheet has index 4, and is the last member when strings and
    // styles are left out.
    members.prepend(TZipMember{
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + relations + "</Relationships>"});
    members.prepend(TZipMember{QStringLiteral("xl/workbook.xml"),
                               "<?xml version=\"1.0\"?><workbook "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
                                   + rel + "\"><workbookPr" + (ADate1904 ? " date1904=\"1\"" : "") + "/><sheets>"
                                   + sheets + "</sheets></workbook>"});
    members.prepend(TZipMember{
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\""
            + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    members.prepend(TZipMember{
        QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    return members;
}

inline QByteArray MakeXlsx(const QByteArray& ASheetData, const QByteArray& ASharedStrings = {},
                           const QByteArray& AStyles = {}, bool ADate1904 = false)
{
    return MakeZip(XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), SheetXml(ASheetData)}}, ASharedStrings,
                               AStyles, ADate1904));
}
