#pragma once

// Building .xls workbooks for tests byte by byte: BIFF records, the workbook stream around them and a
// compound file of 512-byte sectors around the stream, where a case needs records that no writer at
// hand produces (BIFF5 byte strings, a string split by CONTINUE, formulas of every result kind).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstring>

inline QByteArray Le16(unsigned AValue)
{
    QByteArray out;
    out += char(AValue & 0xFF);
    out += char((AValue >> 8) & 0xFF);
    return out;
}

inline QByteArray Le32(quint32 AValue) { return Le16(AValue & 0xFFFF) + Le16(AValue >> 16); }

inline QByteArray Le64(double AValue)
{
    quint64 bits;
    std::memcpy(&bits, &AValue, 8);
    return Le32(quint32(bits)) + Le32(quint32(bits >> 32));
}

inline QByteArray BiffRecord(unsigned AType, const QByteArray& AData)
{
    return Le16(AType) + Le16(unsigned(AData.size())) + AData;
}

// Row and column counted from 0, then the XF index: the head of every cell record.
inline QByteArray CellHead(int ARow, int AColumn, int AXf = 15)
{
    return Le16(unsigned(ARow)) + Le16(unsigned(AColumn)) + Le16(unsigned(AXf));
}

// An XLUnicodeString: 16-bit count, option byte, characters 8-bit (Latin-1) or UTF-16.
inline QByteArray BiffString(const QString& AText, bool AWide, bool AShortCount = false)
{
    QByteArray out = AShortCount ? QByteArray(1, char(AText.size())) : Le16(unsigned(AText.size()));
    out += char(AWide ? 1 : 0);
    for (const QChar c : AText)
        out += AWide ? Le16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return out;
}

// A workbook stream: the globals' BOF, AGlobals, one BOUNDSHEET for each sheet (its type and name as
// given), EOF, then each sheet's substream (BOF, its records, EOF).
struct TBiffSheet
{
    QString Name;
    QList<QByteArray> Records;
    int Type = 0; // in BOUNDSHEET: 0 worksheet, 2 chart
    int BofKind = 0x0010;
};

inline QByteArray BiffWorkbook(const QList<QByteArray>& AGlobals, const QList<TBiffSheet>& ASheets, bool ABiff8 = true)
{
    const auto bof = [&](unsigned AKind) {
        return BiffRecord(0x0809, Le16(ABiff8 ? 0x0600 : 0x0500) + Le16(AKind) + Le16(0x0DBB) + Le16(0x07CC)
                                      + (ABiff8 ? Le32(0) + Le32(6) : QByteArray()));
    };
    QByteArray globals = bof(0x0005);
    for (const QByteArray& record : AGlobals)
        globals += record;
    QList<qsizetype> offsets;
    for (const TBiffSheet& sheet : ASheets) {
        offsets << globals.size() + 4; // where the sheet's position goes
        QByteArray name;
        if (ABiff8) {
            name = BiffString(sheet.Name, true, true);
        } else {
            name = QByteArray(1, char(sheet.Name.toLatin1().size())) + sheet.Name.toLatin1();
        }
        globals += BiffRecord(0x0085, Le32(0) + char(0) + char(sheet.Type) + name);
    }
    globals += BiffRecord(0x000A, {});
    QByteArray stream = globals;
    for (qsizetype i = 0; i < ASheets.size(); ++i) {
        stream.replace(offsets[i], 4, Le32(quint32(stream.size())));
        stream += bof(unsigned(ASheets[i].BofKind));
        for (const QByteArray& record : ASheets[i].Records)
            stream += record;
        stream += BiffRecord(0x000A, {});
    }
    return stream;
}

// A version 3 compound file with the one stream AName, kept out of the mini stream (4096 bytes at least):
// the stream's sectors, the allocation table's, the DIFAT sectors past the header's 109 entries, then
// the directory.
inline QByteArray CompoundFile(QByteArray AStream, const QString& AName = QStringLiteral("Workbook"))
{
    const quint32 size = quint32(std::max<qsizetype>(AStream.size(), 4096));
    AStream.resize((size + 511) / 512 * 512, '\0');
    const quint32 streamSectors = quint32(AStream.size() / 512);
    const quint32 endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, fatMark = 0xFFFFFFFD, difatMark = 0xFFFFFFFC;
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + fatSectors + difatSectors + 1;
        const quint32 neededFat = (total + 127) / 128;
        const quint32 neededDifat = neededFat > 109 ? (neededFat - 109 + 126) / 127 : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 firstFat = streamSectors;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 directorySector = firstDifat + difatSectors;

    QByteArray file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.resize(24, '\0');
    file += Le16(0x003E) + Le16(0x0003) + Le16(0xFFFE) + Le16(9) + Le16(6);
    file.resize(40, '\0');
    file += Le32(0) + Le32(fatSectors) + Le32(directorySector) + Le32(0) + Le32(4096) + Le32(endOfChain) + Le32(0)
            + Le32(difatSectors ? firstDifat : endOfChain) + Le32(difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        file += Le32(i < fatSectors ? firstFat + i : free);
    file += AStream;

    QByteArray fat;
    for (quint32 i = 0; i < fatSectors * 128; ++i) {
        if (i + 1 < streamSectors)
            fat += Le32(i + 1);
        else if (i + 1 == streamSectors || i == directorySector)
            fat += Le32(endOfChain);
        else if (i >= firstFat && i < firstDifat)
            fat += Le32(fatMark);
        else if (i >= firstDifat && i < directorySector)
            fat += Le32(difatMark);
        else
            fat += Le32(free);
    }
    file += fat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 index = 109 + d * 127 + k;
            file += Le32(index < fatSectors ? firstFat + index : free);
        }
        file += Le32(d + 1 < difatSectors ? firstDifat + d + 1 : endOfChain);
    }

    const auto entry = [&](const QString& AEntryName, unsigned AType, quint32 AChild, quint32 AStart, quint32 ASize) {
        QByteArray data;
        for (const QChar c : AEntryName)
            data += Le16(c.unicode());
        data.resize(64, '\0');
        data += Le16(AEntryName.isEmpty() ? 0 : unsigned(AEntryName.size() + 1) * 2);
        data += char(AType);
        data += char(1);
        data += Le32(free) + Le32(free) + Le32(AChild);
        data.resize(116, '\0');
        data += Le32(AStart) + Le32(ASize) + Le32(0);
        file += data;
    };
    entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    entry(AName, 2, free, 0, size);
    entry(QString(), 0, free, 0, 0);
    entry(QString(), 0, free, 0, 0);
    return file;
}

// The globals most cases need: XF 0..14 style formats, then XF 15 General, 16 a date, 17 a date-time,
// 18 a time, 19 custom 164 = AFormat (BIFF8 FORMAT record).
inline QList<QByteArray> BiffFormatGlobals(const QString& AFormat = QStringLiteral("[h]:mm:ss"), bool ABiff8 = true)
{
    QList<QByteArray> records;
    records << BiffRecord(
        0x041E,
        Le16(164) + (ABiff8 ? BiffString(AFormat, false) : QByteArray(1, char(AFormat.size())) + AFormat.toLatin1()));
    const unsigned formats[] = {0, 14, 22, 21, 164};
    for (int i = 0; i < 20; ++i) {
        QByteArray xf = Le16(0) + Le16(i < 15 ? 0 : formats[i - 15]) + Le16(i < 15 ? 0xFFF5 : 0x0001);
        xf.resize(ABiff8 ? 20 : 16, '\0');
        records << BiffRecord(0x00E0, xf);
    }
    return records;
}

// The byte-built workbooks of the tests (and seeds of the fuzz target), each with the dump it reads as.
struct TBuiltXls
{
    const char* Name;
    QByteArray Data;
    QString Expected;
};

inline QByteArray FormulaRecord(int ARow, int AColumn, const QByteArray& AResult, int AXf = 15)
{
    return BiffRecord(0x0006, CellHead(ARow, AColumn, AXf) + AResult + Le16(0) + Le32(0) + Le16(0));
}

// A formula result that is no number: its kind in byte 0, its value in byte 2, 0xFFFF at the end.
inline QByteArray FormulaOther(int AKind, int AValue = 0)
{
    return QByteArray(1, char(AKind)) + char(0) + char(AValue) + QByteArray(3, '\0') + Le16(0xFFFF);
}

inline quint32 RkInteger(int AValue, bool ATimes100 = false)
{
    return (quint32(AValue) << 2) | 2u | (ATimes100 ? 1u : 0u);
}

inline quint32 RkFloat(double AValue)
{
    quint64 bits;
    std::memcpy(&bits, &AValue, 8);
    return quint32(bits >> 32) & 0xFFFFFFFCu;
}

inline QList<TBuiltXls> BuiltXlsWorkbooks()
{
    QList<TBuiltXls> books;
    const QString east = QStringLiteral("東京");

    // Shared strings: one split by CONTINUE with 8-bit characters before and UTF-16 after (the option
    // byte repeated), one that starts a continuation (no option byte), rich text runs, a phonetic block.
    {
        QByteArray sst = Le32(5) + Le32(5) + Le16(5) + char(0) + "abc";
        QByteArray more = QByteArray(1, char(1)) + Le16(east.at(0).unicode()) + Le16(east.at(1).unicode())
                          + BiffString(QStringLiteral("ação"), true);
        QByteArray last = BiffString(QStringLiteral("fim"), false) + Le16(4) + char(0x08) + Le16(1) + "rico" + Le16(0)
                          + Le16(1) + Le16(3) + char(0x04) + Le32(6) + "ext" + QByteArray(6, 'z');
        QList<QByteArray> globals = BiffFormatGlobals();
        globals << BiffRecord(0x00FC, sst) << BiffRecord(0x003C, more) << BiffRecord(0x003C, last);
        QList<QByteArray> cells;
        const int rows[] = {0, 1, 2, 0, 1};
        const int columns[] = {0, 0, 0, 1, 1};
        for (int i = 0; i < 5; ++i)
            cells << BiffRecord(0x00FD, CellHead(rows[i], columns[i]) + Le32(quint32(i)));
        books << TBuiltXls{"shared-strings-continued",
                           CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Dados"), cells}})),
                           QStringLiteral("A1:B3; A1=abc東京; B1=rico; A2=ação; B2=ext; A3=fim")};
    }
    // RK, MULRK and NUMBER, with date and elapsed-time formats.
    {
        QList<QByteArray> cells;
        cells << BiffRecord(0x0200, Le32(0) + Le32(100) + Le16(0) + Le16(26) + Le16(0)); // a hint only
        cells << BiffRecord(0x027E, CellHead(0, 0) + Le32(RkInteger(5)));
        cells << BiffRecord(0x027E, CellHead(0, 1) + Le32(RkInteger(1234, true)));
        cells << BiffRecord(0x027E, CellHead(0, 2) + Le32(RkFloat(1.5)));
        cells << BiffRecord(0x0203, CellHead(0, 3) + Le64(1e15));
        cells << BiffRecord(0x0203, CellHead(0, 4, 16) + Le64(45285));
        cells << BiffRecord(0x027E, CellHead(0, 5, 19) + Le32(RkFloat(1.5)));
        cells << BiffRecord(0x00BD, Le16(1) + Le16(0) + Le16(15) + Le32(RkInteger(1)) + Le16(15) + Le32(RkInteger(-2))
                                        + Le16(15) + Le32(RkFloat(0.5)) + Le16(2));
        cells << BiffRecord(0x0201, CellHead(3, 8));                                    // BLANK
        cells << BiffRecord(0x00BE, Le16(4) + Le16(0) + Le16(15) + Le16(15) + Le16(1)); // MULBLANK
        books << TBuiltXls{"numbers-rk-mulrk",
                           CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("Números"), cells}})),
                           QStringLiteral("A1:F2; A1=5; B1=12,34; C1=1,5; D1=1000000000000000; E1=25/12/2023; "
                                          "F1=36:00:00; A2=1; B2=-2; C2=0,5")};
    }
    // Formulas of every result kind, the text one through a STRING record split by CONTINUE; booleans
    // and errors; the empty text still counts in the used range.
    {
        QList<QByteArray> cells;
        cells << FormulaRecord(0, 0, Le64(3));
        cells << FormulaRecord(0, 1, FormulaOther(0));
        cells << BiffRecord(0x0207, Le16(4) + char(0) + "ab");
        cells << BiffRecord(0x003C, QByteArray(1, char(1)) + Le16(u'ç') + Le16(u'ã'));
        cells << FormulaRecord(0, 2, FormulaOther(1, 1));
        cells << FormulaRecord(0, 3, FormulaOther(2, 0x07));
        cells << FormulaRecord(0, 5, Le64(45285), 16);
        cells << FormulaRecord(0, 6, FormulaOther(0)); // its STRING record is missing: no value
        cells << BiffRecord(0x0203, CellHead(0, 7) + Le64(1));
        cells << FormulaRecord(0, 8, FormulaOther(3));
        cells << BiffRecord(0x0205, CellHead(1, 0) + char(1) + char(0));
        cells << BiffRecord(0x0205, CellHead(1, 1) + char(0) + char(0));
        cells << BiffRecord(0x0205, CellHead(1, 2) + char(0x2A) + char(1));
        books << TBuiltXls{"formula-results",
                           CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("Fórmulas"), cells}})),
                           QStringLiteral("A1:I2; A1=3; B1=abçã; C1=TRUE; D1=#DIV/0!; F1=25/12/2023; H1=1; "
                                          "A2=TRUE; B2=FALSE; C2=#N/A")};
    }
    // An Excel 5/95 workbook ("Book" stream): byte strings in code page 1252, its own FORMAT form.
    {
        QList<QByteArray> globals;
        globals << BiffRecord(0x0042, Le16(1252));
        globals << BiffFormatGlobals(QStringLiteral("dd/mm/yyyy"), false);
        QList<QByteArray> cells;
        cells << BiffRecord(0x0204, CellHead(0, 0) + Le16(7)
                                        + QByteArray("Pe\xE7"
                                                     "a \x80"
                                                     "5"));
        cells << FormulaRecord(0, 1, FormulaOther(0));
        cells << BiffRecord(0x0207, Le16(4) + QByteArray("a\xE7\xE3o"));
        cells << BiffRecord(0x0203, CellHead(0, 2, 19) + Le64(45285));
        books << TBuiltXls{
            "biff5-code-page",
            CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Peças"), cells}}, false), QStringLiteral("Book")),
            QStringLiteral("A1:C1; A1=Peça €5; B1=ação; C1=25/12/2023")};
    }
    // Another code page, decoded by its name.
    {
        QList<QByteArray> globals{BiffRecord(0x0042, Le16(1251))};
        const QByteArray hello("\xCF\xF0\xE8\xE2\xE5\xF2");
        const QList<QByteArray> cells{BiffRecord(0x0204, CellHead(0, 0) + Le16(6) + hello)};
        books << TBuiltXls{
            "biff5-code-page-1251",
            CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Lista"), cells}}, false), QStringLiteral("Book")),
            QStringLiteral("A1:A1; A1=Привет")};
    }
    // The first worksheet in workbook order: a chart sheet before it is passed over, and a chart
    // embedded in it is a substream of its own.
    {
        TBiffSheet chart{QStringLiteral("Gráfico"), {BiffRecord(0x0203, CellHead(0, 0) + Le64(9))}, 2, 0x0020};
        TBiffSheet data{QStringLiteral("Dados"), {}};
        data.Records << BiffRecord(0x0204, CellHead(0, 0) + BiffString(QStringLiteral("dados"), false));
        data.Records << BiffRecord(0x0809, Le16(0x0600) + Le16(0x0020) + Le32(0) + Le32(0) + Le32(0));
        data.Records << BiffRecord(0x0203, CellHead(8, 25) + Le64(7));
        data.Records << BiffRecord(0x000A, {});
        data.Records << BiffRecord(0x0203, CellHead(0, 1) + Le64(2));
        TBiffSheet other{QStringLiteral("Outra"), {BiffRecord(0x0203, CellHead(0, 0) + Le64(1))}};
        books << TBuiltXls{"sheet-order", CompoundFile(BiffWorkbook(BiffFormatGlobals(), {chart, data, other})),
                           QStringLiteral("A1:B1; A1=dados; B1=2")};
    }
    // The 1904 date system from serial 0.
    {
        QList<QByteArray> globals = BiffFormatGlobals();
        globals.prepend(BiffRecord(0x0022, Le16(1)));
        QList<QByteArray> cells;
        cells << BiffRecord(0x0203, CellHead(0, 0, 16) + Le64(0));
        cells << BiffRecord(0x0203, CellHead(0, 1, 17) + Le64(0.5));
        cells << BiffRecord(0x0203, CellHead(0, 2, 16) + Le64(43823));
        books << TBuiltXls{"dates-1904", CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Datas"), cells}})),
                           QStringLiteral("A1:C1; A1=01/01/1904; B1=01/01/1904 12:00:00; C1=25/12/2023")};
    }
    // The declared dimensions are a hint: the used range is what the cells span, inside them, past
    // them or exactly them; a cell given twice keeps its last value.
    {
        const auto dimensions = [](int AFirstRow, int AEndRow, int AFirstColumn, int AEndColumn) {
            return BiffRecord(0x0200, Le32(quint32(AFirstRow)) + Le32(quint32(AEndRow)) + Le16(unsigned(AFirstColumn))
                                          + Le16(unsigned(AEndColumn)) + Le16(0));
        };
        const auto number = [](int ARow, int AColumn, double AValue) {
            return BiffRecord(0x0203, CellHead(ARow, AColumn) + Le64(AValue));
        };
        const QList<QByteArray> past{dimensions(1, 3, 1, 3), number(1, 1, 1), number(2, 2, 2),
                                     number(0, 3, 3),        number(1, 1, 4), number(0, 3, 5)};
        books << TBuiltXls{"dimensions-exceeded",
                           CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("Dados"), past}})),
                           QStringLiteral("B1:D3; D1=5; B2=4; C3=2")};
        const QList<QByteArray> exact{dimensions(0, 2, 0, 2), number(0, 0, 1), number(1, 1, 2), number(0, 0, 3)};
        books << TBuiltXls{"dimensions-exact",
                           CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("Dados"), exact}})),
                           QStringLiteral("A1:B2; A1=3; B2=2")};
    }
    return books;
}
