/*
 * Checks the workbook reader on both file kinds, .xlsx and .xls, mostly from bytes built in
 * memory. A test usually makes a workbook, passes it through Read, and compares one line of text:
 * the Dump of the sheet, or the reader's errors behind "error: ". Other tests read files from
 * disk, from committed fixtures or written by libxlsxwriter, and some call the number and date
 * formatting directly. The encryption helpers turn a plain .xls stream into an encrypted one, so
 * that both can be read and compared.
 */
#include "XlsFixtures.h"
#include "XlsxFixtures.h"
#include "Zo.Workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xlsxwriter.h>

#include <functional>

namespace {

// The expected texts depend on this locale: a decimal comma and dates with the day first.
const QLocale PtBr(QLocale::Portuguese, QLocale::Brazil);

// Columns count from 1 and the letters have no zero, hence the - 1 in both steps. For 28, 27 % 26
// gives B and 27 / 26 leaves 1, which gives A: "AB". Zero gives an empty name.
QString ColumnName(int AColumn)
{
    QString result;
    for (; AColumn > 0; AColumn = (AColumn - 1) / 26)
        result.prepend(QChar(u'A' + (AColumn - 1) % 26));
    return result;
}

// "B2:D5; B2=Código; C3=12,5": the used range, then every cell that is not empty, row by row.
QString Dump(const TWorksheet& ASheet)
{
    // An empty sheet has no range to print, so it gets a word of its own.
    if (ASheet.IsEmpty())
        return QStringLiteral("empty");
    QStringList parts;
    parts << ColumnName(ASheet.FirstColumn()) + QString::number(ASheet.FirstRow()) + u':'
                 + ColumnName(ASheet.LastColumn()) + QString::number(ASheet.LastRow());
    // A cell that holds an empty text is not listed, yet it can widen the range in front: "C1:D1;
    // C1=1" tells that D1 holds something empty.
    for (int row = ASheet.FirstRow(); row <= ASheet.LastRow(); ++row)
        for (int column = ASheet.FirstColumn(); column <= ASheet.LastColumn(); ++column)
            if (!ASheet.Text(row, column).isEmpty())
                parts << ColumnName(column) + QString::number(row) + u'=' + ASheet.Text(row, column);
    return parts.join(QStringLiteral("; "));
}

// Failure and success share one return value, so a test can expect either with a single
// comparison. The "error: " prefix is what the tests for refused files look for, and several
// errors are joined with "|".
QString Read(const QByteArray& AData, const TWorkbookLimits& ALimits = {})
{
    TWorkbookReader reader(PtBr, ALimits);
    TWorksheet sheet;
    if (!reader.ReadBytes(AData, sheet))
        return QStringLiteral("error: ") + reader.Errors().join(u'|');
    return Dump(sheet);
}

// VW_FIXTURES_DIR must be defined by the build as a string literal, as it is joined to "/" at
// compile time.
QString Fixture(const QString& AName) { return QStringLiteral(VW_FIXTURES_DIR "/") + AName; }

// A file that cannot be opened gives empty bytes; a missing fixture then shows up as a wrong
// result in the test that reads it.
QByteArray FileBytes(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table of fixtures/table.xls, written with libxlsxwriter.
QString WriteTableXlsx(const QString& AFolder)
{
    // libxlsxwriter counts rows and columns from 0, so (1, 1) is B2 and row 3, never written,
    // leaves row 4 of the sheet blank.
    const QString path = AFolder + QStringLiteral("/table.xlsx");
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Dados");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* stamp = workbook_add_format(workbook);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
    worksheet_write_string(sheet, 1, 1, "Código", nullptr);
    worksheet_write_string(sheet, 1, 2, "Valor", nullptr);
    worksheet_write_string(sheet, 1, 3, "Data", nullptr);
    worksheet_write_string(sheet, 2, 1, "Peça α", nullptr);
    worksheet_write_number(sheet, 2, 2, 12.5, nullptr);
    worksheet_write_number(sheet, 2, 3, 45285, date);
    worksheet_write_string(sheet, 4, 1, "  Última  ", nullptr);
    worksheet_write_number(sheet, 4, 2, -3, nullptr);
    worksheet_write_number(sheet, 4, 3, 45285.5, stamp);
    // The file is written on closing, and the workbook with its formats is freed then too. An
    // empty path tells the caller that writing failed.
    return workbook_close(workbook) == LXW_NO_ERROR ? path : QString();
}

// ---- encrypted workbooks, written here from the published description of the formats

// RC4 key stream bytes [AFrom, ATo) for a key: the cipher started afresh.
QByteArray Rc4KeyStream(const QByteArray& AKey, int AFrom, int ATo)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    // The key schedule repeats the key over the 256 steps, so the key must not be empty. The casts
    // to unsigned matter where char is signed: a byte from 0x80 up would count as negative and
    // could index outside the table.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(AKey[i % AKey.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    QByteArray out;
    for (int n = 0, i = 0, j = 0; n < ATo; ++n) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        // RC4 cannot jump ahead: the bytes before AFrom are generated too, since they move the
        // state, and then dropped.
        if (n >= AFrom)
            out += char(s[(s[i] + s[j]) % 256]);
    }
    return out;
}

// The key stream must be at least as long as the data. Applying the same stream twice gives the
// data back, so this would also decrypt.
QByteArray Xor(const QByteArray& AData, const QByteArray& AKeyStream)
{
    QByteArray out = AData;
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ AKeyStream[i]);
    return out;
}

// Passwords are hashed in this form, two bytes a code unit and no terminating zero; the provider
// name in the CryptoAPI header adds its own.
QByteArray Utf16Le(const QString& AText)
{
    QByteArray bytes;
    for (const QChar c : AText)
        bytes += Le16(c.unicode());
    return bytes;
}

QByteArray Md5(const QByteArray& AData) { return QCryptographicHash::hash(AData, QCryptographicHash::Md5); }
QByteArray Sha1(const QByteArray& AData) { return QCryptographicHash::hash(AData, QCryptographicHash::Sha1); }

// How a workbook is encrypted: the FILEPASS record and the key of each 1024-byte block.
struct TXlsCipher
{
    // A complete record, header included, ready to be placed among the globals.
    QByteArray FilePass;
    // Takes the block number and returns the RC4 key for it, so the encryption loop need not know
    // which scheme is in use.
    std::function<QByteArray(quint32)> BlockKey;
};

// Salt and verifier are 16 bytes each and fixed, so the same input gives the same encrypted
// workbook on each run.
const QByteArray CipherSalt = QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90");
const QByteArray CipherVerifier = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// RC4 with an MD5 key of 40 bits.
TXlsCipher StandardRc4(const QString& APassword)
{
    // Five bytes are the 40 bits of the key. Sixteen rounds of five hash bytes and the 16-byte
    // salt make 336 bytes, which are hashed and cut to five bytes again.
    const QByteArray h0 = Md5(Utf16Le(APassword)).left(5);
    QByteArray repeated;
    for (int i = 0; i < 16; ++i)
        repeated += h0 + CipherSalt;
    const QByteArray h1 = Md5(repeated).left(5);
    TXlsCipher cipher;
    // h1 is captured by value because the function object outlives this call. The block key is the
    // whole MD5 hash of 16 bytes, even though just 40 bits of it depend on the password.
    cipher.BlockKey = [h1](quint32 ABlock) { return Md5(h1 + Le32(ABlock)); };
    // Verifier and hash, 16 bytes each, are encrypted in one run over key stream bytes 0 to 31 of
    // block 0. Starting the cipher again for the hash would make the password check fail.
    const QByteArray encrypted = Xor(CipherVerifier + Md5(CipherVerifier), Rc4KeyStream(cipher.BlockKey(0), 0, 32));
    cipher.FilePass = BiffRecord(0x002F, Le16(1) + Le16(1) + Le16(1) + CipherSalt + encrypted);
    return cipher;
}

// CryptoAPI RC4 with a SHA-1 key of AKeyBits (0 stands for 40), under its provider's header.
TXlsCipher CryptoApiRc4(const QString& APassword, quint32 AKeyBits)
{
    // The salt goes before the password here, and one SHA-1 is enough: the block keys are derived
    // from this hash and the block number.
    const QByteArray h0 = Sha1(CipherSalt + Utf16Le(APassword));
    const int bits = AKeyBits == 0 ? 40 : int(AKeyBits);
    TXlsCipher cipher;
    cipher.BlockKey = [h0, bits](quint32 ABlock) {
        // A 40-bit key is five hash bytes filled up with eleven zeros to 16. The zeros take part
        // in the RC4 key schedule, so leaving them out would give another key stream. A 128-bit
        // key is the first 16 bytes of the hash.
        QByteArray key = Sha1(h0 + Le32(ABlock)).left(bits / 8);
        return bits == 40 ? key + QByteArray(11, '\0') : key;
    };
    QByteArray provider = Utf16Le(QStringLiteral("Microsoft Enhanced Cryptographic Provider v1.0")) + Le16(0);
    // The key size is written as it was passed: with 0 the header says 0 while the key above is
    // made with 40 bits, so the reader has to know that meaning of zero.
    const QByteArray header =
        Le32(0x04) + Le32(0) + Le32(0x6801) + Le32(0x8004) + Le32(AKeyBits) + Le32(1) + Le32(0) + Le32(0) + provider;
    // The verifier and its SHA-1 hash, 16 + 20 bytes, form a single run of 36; the record stores
    // them apart, with the hash size between them.
    const QByteArray encrypted = Xor(CipherVerifier + Sha1(CipherVerifier), Rc4KeyStream(cipher.BlockKey(0), 0, 36));
    const QByteArray verifier = Le32(16) + CipherSalt + encrypted.left(16) + Le32(20) + encrypted.mid(16);
    cipher.FilePass =
        BiffRecord(0x002F, Le16(1) + Le16(4) + Le16(2) + Le32(0x04) + Le32(quint32(header.size())) + header + verifier);
    return cipher;
}

// The workbook stream encrypted as office programs do: every byte at stream offset p takes byte p % 1024
// of the key stream of block p / 1024; record headers, the records that stay in the clear and the sheet
// position of BOUNDSHEET are written as they are.
QByteArray EncryptStream(const QByteArray& AStream, const TXlsCipher& ACipher)
{
    QByteArray out = AStream;
    // Records before FILEPASS stay in the clear, because a reader needs that record before it can
    // derive any key.
    bool afterFilePass = false;
    // Walks from record to record; the header is read from out, which works because headers are
    // never encrypted.
    for (qsizetype position = 0; position + 4 <= out.size();) {
        const quint16 type = quint16(uchar(out[position]) | (uchar(out[position + 1]) << 8));
        const qsizetype size = uchar(out[position + 2]) | (uchar(out[position + 3]) << 8);
        const bool clear = !afterFilePass || type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195
                           || type == 0x00E1 || type == 0x0196 || type == 0x0138;
        // The first four bytes of BOUNDSHEET are the position of the sheet in the stream and are
        // skipped; the rest of the record, with the name, is encrypted.
        for (qsizetype i = type == 0x0085 ? 4 : 0; !clear && i < size; ++i) {
            // The key stream position follows the place in the whole stream, headers and clear
            // records included. Byte 2050 takes byte 2 of block 2, even if nothing before it in
            // that block was encrypted. Making the key stream anew for each byte is slow, but
            // needs no state across blocks and records.
            const qsizetype p = position + 4 + i;
            const int offset = int(p % 1024);
            out[p] = char(out[p] ^ Rc4KeyStream(ACipher.BlockKey(quint32(p / 1024)), offset, offset + 1)[0]);
        }
        afterFilePass = afterFilePass || type == 0x002F;
        position += 4 + size;
    }
    return out;
}

// What the committed table.xls and the .xlsx from WriteTableXlsx must both read as. Row 4 is blank
// and so has no entry, and the spaces around "Última" belong to the value.
const QString TableDump = QStringLiteral("B2:D5; B2=Código; C2=Valor; D2=Data; B3=Peça α; C3=12,5; D3=25/12/2023; "
                                         "B5=  Última  ; C5=-3; D5=25/12/2023 12:00:00");

} // namespace

// Qt Test runs the private slots as tests. Before a slot it calls the one of the same name with
// _data, and then runs the test once for each row added there; QFETCH gets a column by its name,
// so names and types must agree in the two.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void handBuiltCells_data();
    void handBuiltCells();
    void namespacePrefix();
    void commonAndGeneralCellsAgree();
    void firstWorksheetInWorkbookOrder();
    void libxlsxwriterWorkbook();
    void sameTableFromXlsAndXlsx();
    void xlsFixtures_data();
    void xlsFixtures();
    void officeSuiteXls();
    void builtXls_data();
    void builtXls();
    void largeCompoundFile();
    void encryptedWithTheDefaultPassword_data();
    void encryptedWithTheDefaultPassword();
    void openedByContentNotByName();
    void corruptFiles_data();
    void corruptFiles();
    void zipBombs_data();
    void zipBombs();
    void hugeSheets_data();
    void hugeSheets();
    void declaredDimension_data();
    void declaredDimension();
    void repeatedValues_data();
    void repeatedValues();
    void rendering_data();
    void rendering();
    void numberTexts_data();
    void numberTexts();
    void datesAcrossTheCalendar_data();
    void datesAcrossTheCalendar();
};

// Each row gives the pieces for MakeXlsx and the Dump they must produce; empty bytes for strings
// or styles leave that part out of the workbook.
void TestWorkbook::handBuiltCells_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");

    // Cells refer to these by position: 1 is format 14, 2 is 22, 3 is 21, and 4 to 8 are custom or
    // percent formats. Two are traps: the letters of "Day" are quoted text and the d of [Red] is
    // part of a colour, so cells with s 5 and 8 stay numbers.
    const QByteArray styles = StylesXml(
        "<numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"165\" formatCode=\"&quot;Day&quot; 0\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[$-416]d/m/yy\\ h:mm;@\"/><numFmt numFmtId=\"167\" "
        "formatCode=\"[Red]0.00\"/>",
        "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/><xf numFmtId=\"21\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"10\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>");

    QTest::newRow("shared and inline strings") << QByteArray(
        "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>Inline</t></is></c></row>")
                                               << SharedStringsXml("<si><t>first</t></si><si><t>second</t></si>")
                                               << QByteArray() << false << "B2:C2; B2=second; C2=Inline";
    // The formatting of the runs is dropped and their texts are put together: "Ri", "ch " with its
    // space kept, and "text" make "Rich text".
    QTest::newRow("rich text runs are joined")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                      "t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><i/></rPr><t>line</t></r></is></c></row>")
        << SharedStringsXml(
               "<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space=\"preserve\">ch </t></r><r><t>text</t></r></si>")
        << QByteArray() << false << "A1:B1; A1=Rich text; B1=inline";
    // The rPh elements hold a reading aid in <t> elements of their own, which must not be added to
    // the cell's text.
    QTest::newRow("phonetic runs are left out")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>大阪</t><rPh "
                      "sb=\"0\" eb=\"2\"><t>オオサカ</t></rPh></is></c></row>")
        << SharedStringsXml(
               "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>")
        << QByteArray() << false << "A1:B1; A1=東京; B1=大阪";
    // Index 2 is "third" if the two empty items before it are counted. A3 points at an empty one:
    // it is not listed, but still stretches the range to A3.
    QTest::newRow("an empty shared string keeps its slot")
        << QByteArray(
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c></row>")
        << SharedStringsXml("<si><t/></si><si><t></t></si><si><t>third</t></si>") << QByteArray() << false
        << "A1:A3; A1=third";
    // A row without a number follows the one before it, and a cell without a reference the cell
    // before it. The last row is therefore 5, after 4, and its empty <c/> takes up A5, which puts
    // the value 5 in B5.
    QTest::newRow("missing cell and row references count positions")
        << QByteArray("<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>"
                      "<row r=\"4\"><c r=\"C4\"><v>2</v></c><c><v>3</v></c></row><row><c/><c><v>5</v></c></row>")
        << QByteArray() << QByteArray() << false << "A1:D5; A1=1; B1=x; C4=2; D4=3; B5=5";
    QTest::newRow("styled blanks do not widen the used range") << QByteArray(
        "<row r=\"3\"><c r=\"C3\"><v>7</v></c><c r=\"D3\" s=\"1\"/></row><row r=\"9\"><c r=\"Z9\" s=\"1\"></c></row>")
                                                               << QByteArray() << styles << false << "C3:C3; C3=7";
    // Serial 59 is 28 February and 61 is 1 March 1900, as the 1900 system counts a 29 February
    // that never was. The value 1.25 under [h]:mm is 30 hours, -1 has no date and stays a number,
    // and 45285.99999999 is so close to midnight that it rounds into the next day.
    QTest::newRow("dates in the 1900 system")
        << QByteArray(
               "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45285</v></c><c r=\"B1\" s=\"2\"><v>45285.75</v></c>"
               "<c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" s=\"1\"><v>59</v></c><c r=\"E1\" s=\"1\"><v>61</v></c>"
               "<c r=\"F1\" s=\"1\"><v>1</v></c><c r=\"G1\" s=\"4\"><v>1.25</v></c><c r=\"H1\" s=\"5\"><v>3</v></c>"
               "<c r=\"I1\" s=\"6\"><v>0.5</v></c><c r=\"J1\" s=\"7\"><v>45285.5</v></c><c r=\"K1\" "
               "s=\"8\"><v>2.5</v></c>"
               "<c r=\"L1\" s=\"1\"><v>-1</v></c><c r=\"M1\" s=\"2\"><v>45285.99999999</v></c></row>")
        << QByteArray() << styles << false
        << "A1:M1; A1=25/12/2023; B1=25/12/2023 18:00:00; C1=12:00:00; D1=28/02/1900; E1=01/03/1900; F1=01/01/1900; "
           "G1=30:00:00; H1=3; I1=0,5; J1=25/12/2023 12:00:00; K1=2,5; L1=-1; M1=26/12/2023 00:00:00";
    // An m means minutes beside h or s and months elsewhere, and brackets ask for elapsed time.
    // The formats are picked so that each of these readings occurs; the two last but one are the
    // built-in formats 45 and 46.
    const QByteArray timeStyles = StylesXml(
        "<numFmt numFmtId=\"164\" formatCode=\"mm:ss\"/><numFmt numFmtId=\"165\" formatCode=\"[mm]:ss\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"h:mm\"/><numFmt numFmtId=\"167\" formatCode=\"mm:ss.0\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"[ss]\"/><numFmt numFmtId=\"169\" formatCode=\"m/d/yyyy\"/>"
        "<numFmt numFmtId=\"170\" formatCode=\"[h]:mm:ss;@\"/><numFmt numFmtId=\"171\" formatCode=\"mmm\\ yy\"/>"
        "<numFmt numFmtId=\"172\" formatCode=\"hh:mm AM/PM\"/>",
        "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf "
        "numFmtId=\"167\"/><xf numFmtId=\"168\"/><xf numFmtId=\"169\"/><xf numFmtId=\"170\"/><xf "
        "numFmtId=\"171\"/><xf numFmtId=\"45\"/><xf numFmtId=\"46\"/><xf numFmtId=\"172\"/>");
    // The output does not follow the cell's own pattern: times are shown as hours, minutes and
    // seconds. 0.00237268518518519 of a day is 205 seconds, hence 00:03:25; elapsed times do not
    // wrap at 24 hours, so 1.5 gives 36:00:00, and they can be negative.
    QTest::newRow("minutes beside hours or seconds, elapsed times in whole")
        << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.00237268518518519</v></c><c r=\"B1\" "
                      "s=\"2\"><v>1.5</v></c><c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" "
                      "s=\"4\"><v>0.25</v></c><c r=\"E1\" s=\"5\"><v>1.5</v></c><c r=\"F1\" "
                      "s=\"6\"><v>45285</v></c><c r=\"G1\" s=\"7\"><v>100.0000115740741</v></c><c r=\"H1\" "
                      "s=\"8\"><v>45285</v></c><c r=\"I1\" s=\"9\"><v>0.00237268518518519</v></c><c r=\"J1\" "
                      "s=\"10\"><v>2.75</v></c><c r=\"K1\" s=\"11\"><v>0.75</v></c><c r=\"L1\" "
                      "s=\"10\"><v>-0.5</v></c></row>")
        << QByteArray() << timeStyles << false
        << "A1:L1; A1=00:03:25; B1=36:00:00; C1=12:00:00; D1=06:00:00; E1=36:00:00; F1=25/12/2023; "
           "G1=2400:00:01; H1=25/12/2023; I1=00:03:25; J1=66:00:00; K1=18:00:00; L1=-12:00:00";
    // The two systems lie 1462 days apart: 43823 here is the same day as 45285 in the 1900 system.
    QTest::newRow("dates in the 1904 system")
        << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>43823</v></c><c r=\"C1\" "
                      "s=\"3\"><v>0.75</v></c></row>")
        << QByteArray() << styles << true << "A1:C1; A1=01/01/1904; B1=25/12/2023; C1=18:00:00";
    QTest::newRow("ISO date cells") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2023-12-25T10:30:00</v></c><c "
                                                  "r=\"B1\" t=\"d\"><v>2023-12-25</v></c></row>")
                                    << QByteArray() << QByteArray() << false
                                    << "A1:B1; A1=25/12/2023 10:30:00; B1=25/12/2023";
    // Formulas are not calculated; the result stored in <v> counts. F1 has a formula without a
    // result and is treated as blank, so the range ends at E1.
    QTest::newRow("booleans, errors and cached formula results")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c><c r=\"C1\" "
                      "t=\"e\"><v>#N/A</v></c>"
                      "<c r=\"D1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"E1\"><f>1+2</f><v>3</v></c><c "
                      "r=\"F1\"><f>A1</f></c></row>")
        << QByteArray() << QByteArray() << false << "A1:E1; A1=TRUE; B1=FALSE; C1=#N/A; D1=ab; E1=3";
    QTest::newRow("numbers")
        << QByteArray(
               "<row r=\"1\"><c r=\"A1\"><v>12.5</v></c><c r=\"B1\" t=\"n\"><v>-3</v></c><c r=\"C1\"><v>1E20</v></c>"
               "<c r=\"D1\"><v>0.1</v></c><c r=\"E1\"><v>1.0000000000000002</v></c><c r=\"F1\"><v> 7 </v></c>"
               "<c r=\"G1\"><v>1234567.891</v></c><c r=\"H1\"><v>1e-7</v></c></row>")
        << QByteArray() << QByteArray() << false
        << "A1:H1; A1=12,5; B1=-3; C1=1E+20; D1=0,1; E1=1,0000000000000002; F1=7; G1=1234567,891; H1=1E-07";
    // 2^53 is 9007199254740992. One below it still prints in full, while the number itself and a
    // large number with a fraction change to the exponent form.
    QTest::newRow("whole numbers below 2^53 keep their digits")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1E15</v></c><c r=\"B1\"><v>1234567890123456</v></c>"
                      "<c r=\"C1\"><v>9007199254740991</v></c><c r=\"D1\"><v>-9007199254740991</v></c>"
                      "<c r=\"E1\"><v>9007199254740992</v></c><c r=\"F1\"><v>1000000000000000.5</v></c></row>")
        << QByteArray() << QByteArray() << false
        << "A1:F1; A1=1000000000000000; B1=1234567890123456; C1=9007199254740991; D1=-9007199254740991; "
           "E1=9,007199254740992E+15; F1=1,0000000000000005E+15";
    // The escape _x0041_ is decoded to "A" after the XML entities. The comment and the processing
    // instruction between the cells must leave no trace, and the space at the end of the CDATA
    // section stays.
    QTest::newRow("entities, character references, escapes and CDATA")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; b &lt;c&gt; &#233;&#x4E2D; "
                      "&quot;q&apos; x_x0041_</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[<raw> & ]]></t></is></c><!-- a comment --><?pi "
                      "data?></row>")
        << QByteArray() << QByteArray() << false << "A1:B1; A1=a & b <c> é中 \"q' xA; B1=<raw> & ";
    // A1 and B1 have nothing in <v> and count as blank, so the range starts at C1. D1 is a formula
    // whose result is an empty text, which does count.
    QTest::newRow("empty values hold nothing, empty formula texts do")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v/></c><c r=\"B1\" t=\"s\"><v></v></c><c r=\"C1\"><v>1</v></c>"
                      "<c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c></row>")
        << QByteArray() << QByteArray() << false << "C1:D1; C1=1";
    QTest::newRow("empty sheet") << QByteArray() << QByteArray() << QByteArray() << false << "empty";
}

void TestWorkbook::handBuiltCells()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, styles);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    QCOMPARE(Read(MakeXlsx(sheetData, sharedStrings, styles, date1904)), expected);
}

void TestWorkbook::namespacePrefix()
{
    // The prefix "x" goes on the root and the sheetData element as well as on the cells, so names
    // have to be matched by their local part or namespace.
    const QByteArray sheet = SheetXml("<x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>pre</x:t></x:is></x:c>"
                                      "<x:c r=\"C2\"><x:v>4</x:v></x:c></x:row>",
                                      "x");
    QCOMPARE(Read(MakeZip(XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), sheet}}))),
             QStringLiteral("B2:C2; B2=pre; C2=4"));
}

void TestWorkbook::commonAndGeneralCellsAgree()
{
    // The same cells twice: once in the common shape, read in one go, and once with a comment in
    // every cell, which leaves them to the general tokenizer.
    const QByteArray styles = StylesXml("", "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/>");
    const QByteArray strings = SharedStringsXml("<si><t>zero</t></si><si><t>um</t></si>");
    QByteArray common;
    QByteArray general;
    for (int row = 1; row <= 40; ++row) {
        const QByteArray r = QByteArray::number(row);
        // One cell for each common shape: shared string, date, time, formula with a result,
        // boolean, formula text and a styled blank. The boolean has no reference and falls in
        // column F, after E. In row 1 the time is 0.1 of a day, which is 02:24:00.
        const QList<QByteArray> cells = {
            "<c r=\"B" + r + "\" t=\"s\"><v>" + QByteArray::number(row % 2) + "</v></c>",
            "<c r=\"C" + r + "\" s=\"1\"><v>" + QByteArray::number(45000 + row) + "</v></c>",
            "<c r=\"D" + r + "\" s=\"2\" t=\"n\"><v>0." + r + "</v></c>",
            "<c r=\"E" + r + "\"><f>1/" + r + "</f><v>" + QByteArray::number(1.0 / row, 'g', 17) + "</v></c>",
            "<c t=\"b\"><v>" + QByteArray::number(row % 2) + "</v></c>",
            "<c r=\"H" + r + "\" t=\"str\"><f/><v>t" + r + "</v></c>",
            "<c r=\"I" + r + "\" s=\"1\"/>",
        };
        common += "<row r=\"" + r + "\">";
        general += "<row r=\"" + r + "\">";
        for (const QByteArray& cell : cells) {
            common += cell;
            QByteArray commented = cell;
            // A cell that closes itself has no inside to hold a comment, so it is opened up first;
            // it stays blank. In the other cells the comment goes right after the start tag.
            if (commented.endsWith("/>"))
                commented.replace(commented.size() - 2, 2, "><!-- blank --></c>");
            else
                commented.insert(commented.indexOf('>') + 1, "<!-- x -->");
            general += commented;
        }
        common += "</row>";
        general += "</row>";
    }
    const QString fromCommon = Read(MakeXlsx(common, strings, styles));
    // Without this check the test would pass if both forms failed with the same error text.
    QVERIFY2(!fromCommon.startsWith(QStringLiteral("error")), qPrintable(fromCommon));
    QCOMPARE(Read(MakeXlsx(general, strings, styles)), fromCommon);
    QVERIFY(fromCommon.contains(QStringLiteral("B1=um; C1=16/03/2023; D1=02:24:00; E1=1; F1=TRUE; H1=t1")));
    QVERIFY(fromCommon.startsWith(QStringLiteral("B1:H40;")));
}

void TestWorkbook::firstWorksheetInWorkbookOrder()
{
    // The part names run the other way round: the order of <sheets> decides, not the file name.
    const QByteArray listedFirst =
        SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>listed first</t></is></c></row>");
    const QByteArray listedSecond =
        SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>listed second</t></is></c></row>");
    const QByteArray data = MakeZip(XlsxMembers({{QStringLiteral("worksheets/sheet2.xml"), listedFirst},
                                                 {QStringLiteral("worksheets/sheet1.xml"), listedSecond}}));
    QCOMPARE(Read(data), QStringLiteral("A1:A1; A1=listed first"));
}

void TestWorkbook::libxlsxwriterWorkbook()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kinds.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Hidden first");
    workbook_add_worksheet(workbook, "Second");
    // Being hidden makes no difference: the first worksheet is read, not the first visible one.
    worksheet_hide(sheet);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format_index(date, 14);
    lxw_format* time = workbook_add_format(workbook);
    format_set_num_format(time, "hh:mm:ss");
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    worksheet_write_string(sheet, 2, 2, "texto", nullptr);
    worksheet_write_string(sheet, 2, 3, "", nullptr); // libxlsxwriter writes an empty string as a blank
    worksheet_write_boolean(sheet, 3, 2, 1, nullptr);
    // The last argument is the result stored with the formula; the reader shows this 2 and does
    // not compute 1+1.
    worksheet_write_formula_num(sheet, 3, 3, "=1+1", nullptr, 2);
    lxw_datetime stamp = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(sheet, 5, 2, &stamp, date);
    worksheet_write_number(sheet, 5, 3, 0.25, time);
    worksheet_write_number(sheet, 6, 4, 1234.5, money);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    TWorkbookReader reader(PtBr);
    TWorksheet result;
    QVERIFY2(reader.ReadFile(path, result), qPrintable(reader.Errors().join(u'\n')));
    QCOMPARE(result.Name, QStringLiteral("Hidden first"));
    // D3 was written as a blank and is missing. E7 shows no thousands separator and no second
    // decimal, as a number format that is not a date or time does not shape the text.
    QCOMPARE(Dump(result), QStringLiteral("C3:E7; C3=texto; C4=TRUE; D4=2; C6=29/02/2024; D6=06:00:00; E7=1234,5"));
}

void TestWorkbook::sameTableFromXlsAndXlsx()
{
    QTemporaryDir folder;
    const QString xlsx = WriteTableXlsx(folder.path());
    QVERIFY(!xlsx.isEmpty());
    // One reader serves both files, so nothing of the .xlsx may linger when the .xls is read.
    TWorkbookReader reader(PtBr);
    TWorksheet fromXlsx;
    TWorksheet fromXls;
    QVERIFY2(reader.ReadFile(xlsx, fromXlsx), qPrintable(reader.Errors().join(u'\n')));
    QVERIFY2(reader.ReadFile(Fixture(QStringLiteral("table.xls")), fromXls), qPrintable(reader.Errors().join(u'\n')));
    QCOMPARE(Dump(fromXlsx), TableDump);
    QCOMPARE(Dump(fromXls), TableDump);
    QCOMPARE(fromXls.Name, fromXlsx.Name);
}

// In the second file serial 366 is 1 January 1905, since 1904 is a leap year and serial 0 its
// first day.
void TestWorkbook::xlsFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table") << "table.xls" << TableDump;
    QTest::newRow("1904 date system") << "dates1904.xls"
                                      << "A1:C1; A1=01/01/1905; B1=25/12/2023; C1=18:00:00";
}

void TestWorkbook::xlsFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    TWorkbookReader reader(PtBr);
    TWorksheet sheet;
    QVERIFY2(reader.ReadFile(Fixture(file), sheet), qPrintable(reader.Errors().join(u'\n')));
    QCOMPARE(Dump(sheet), expected);
    // From memory as well (the fuzz target's way in).
    QCOMPARE(Read(FileBytes(Fixture(file))), expected);
}

void TestWorkbook::officeSuiteXls()
{
    // Written by an office suite (make_office_fixtures.py): a hidden first sheet, formulas of each
    // result kind, booleans, time formats, texts long enough to be split across records.
    TWorkbookReader reader(PtBr);
    TWorksheet sheet;
    QVERIFY2(reader.ReadFile(Fixture(QStringLiteral("office-kinds.xls")), sheet),
             qPrintable(reader.Errors().join(u'\n')));
    QCOMPARE(sheet.Name, QStringLiteral("Oculta"));
    const QString longEast(9000, QChar(u'東'));
    const QString longLatin(20000, QChar(u'é'));
    // Compares the lengths first: a text put together wrongly is then reported as two numbers and
    // not as thousands of characters.
    QCOMPARE(sheet.Text(4, 1).size(), longEast.size());
    QCOMPARE(sheet.Text(4, 1), longEast);
    QCOMPARE(sheet.Text(4, 2), QStringLiteral("x"));
    QCOMPARE(sheet.Text(5, 1), longLatin);
    // The long texts are swapped for short marks so that the expected line stays readable; this
    // works only if they were read without a flaw.
    QCOMPARE(
        Dump(sheet).replace(longEast, QStringLiteral("<東 x 9000>")).replace(longLatin, QStringLiteral("<é x 20000>")),
        QStringLiteral("A1:J6; A1=Código; B1=12,5; C1=25/12/2023; D1=3; E1=ab; F1=#DIV/0!; G1=TRUE; H1=TRUE; "
                       "I1=FALSE; A2=1; B2=2; C2=3,25; D2=-7; E2=1234567890123456; F2=0,01; G2=123456789; "
                       "A3=00:03:25; B3=36:00:00; C3=25/12/2023 18:30:00; D3=26/12/2023; E3=#N/A; "
                       "A4=<東 x 9000>; B4=x; A5=<é x 20000>; B6=fim"));

    // Reads into the sheet that still holds the first workbook; a cell left over from it would
    // show in the dump below.
    QVERIFY2(reader.ReadFile(Fixture(QStringLiteral("office-dates1904.xls")), sheet),
             qPrintable(reader.Errors().join(u'\n')));
    QCOMPARE(Dump(sheet), QStringLiteral("A1:D1; A1=01/01/1904; B1=01/01/1904 12:00:00; C1=25/12/2023; D1=18:00:00"));
}

// The workbooks come from BuiltXlsWorkbooks, each with its expected dump; make_xls_seeds writes
// the same list to disk for the fuzz target.
void TestWorkbook::builtXls_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    for (const TBuiltXls& book : BuiltXlsWorkbooks())
        QTest::newRow(book.Name) << book.Data << book.Expected;
}

void TestWorkbook::builtXls()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(Read(data), expected);
}

void TestWorkbook::largeCompoundFile()
{
    // A stream of 7.4 MB needs more allocation-table sectors than the header lists: the rest are found
    // through the DIFAT chain.
    QList<QByteArray> records{BiffRecord(0x0203, CellHead(0, 0) + Le64(1))};
    // Fills the space between the two cells with 900 records of 8204 bytes each, header included.
    // They add no cells, so the second value is found only if the whole stream has been followed.
    for (int i = 0; i < 900; ++i)
        records << BiffRecord(0x00EF, QByteArray(8200, char(i)));
    records << BiffRecord(0x0203, CellHead(1, 1) + Le64(2));
    const QByteArray data = CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("S"), records}}));
    // The header lists 109 allocation-table sectors, each with 128 links to sectors of 512 bytes,
    // which covers 7143424 bytes. A smaller file would not need the DIFAT chain and the test would
    // prove nothing.
    QVERIFY(data.size() > 109 * 128 * 512);
    QCOMPARE(Read(data), QStringLiteral("A1:B2; A1=1; B2=2"));
}

// Workbooks whose structure is protected are stored encrypted under the default password of office
// programs, and open like any other; one encrypted under a password of its own is refused. The sheet spans
// several 1024-byte blocks, and its texts come from the shared string table of the globals.
void TestWorkbook::encryptedWithTheDefaultPassword_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // The fixture's RC4 against the published test vector (RFC 6229, 40-bit key 0x0102030405).
    QCOMPARE(Rc4KeyStream(QByteArray::fromHex("0102030405"), 0, 8).toHex(), QByteArray("b2396305f03dc027"));

    // The strings stand in the reverse order of their use: A1 asks for string 1 and B1 for string
    // 0. A table decrypted at a shifted position would not give these two words.
    QList<QByteArray> globals = BiffFormatGlobals();
    globals << BiffRecord(0x00FC, Le32(2) + Le32(2) + BiffString(QStringLiteral("Peça"), true)
                                      + BiffString(QStringLiteral("Código"), false));
    QList<QByteArray> cells{BiffRecord(0x00FD, CellHead(0, 0) + Le32(1)), BiffRecord(0x00FD, CellHead(0, 1) + Le32(0))};
    // Each number record takes 18 bytes, so 300 rows of two make 10800 bytes, enough to change the
    // key more than ten times.
    for (int row = 1; row <= 300; ++row)
        cells << BiffRecord(0x0203, CellHead(row, 0) + Le64(row))
              << BiffRecord(0x0203, CellHead(row, 1) + Le64(row * 0.5));
    // The plain workbook gives the text the encrypted ones must match. Its start and end are
    // checked here, because otherwise an error text or a cut-off sheet could become the expected
    // value.
    const QString plain = Read(CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Dados"), cells}})));
    QVERIFY(plain.startsWith(QStringLiteral("A1:B301; A1=Código; B1=Peça; A2=1; B2=0,5; ")));
    QVERIFY(plain.endsWith(QStringLiteral("A301=300; B301=150")));

    // FILEPASS goes in before the stream is laid out, as it moves whatever comes after it.
    // Encrypting keeps all lengths, so the sheet position stored in the clear remains valid.
    const auto encrypted = [&](const TXlsCipher& ACipher) {
        return CompoundFile(EncryptStream(
            BiffWorkbook(QList<QByteArray>{ACipher.FilePass} + globals, {{QStringLiteral("Dados"), cells}}), ACipher));
    };
    const QString defaultPassword = QStringLiteral("VelvetSweatshop");
    QTest::newRow("RC4") << encrypted(StandardRc4(defaultPassword)) << plain;
    // The 0 goes into the header as the key size and has to be read as 40 bits.
    QTest::newRow("CryptoAPI RC4, 40 bits") << encrypted(CryptoApiRc4(defaultPassword, 0)) << plain;
    QTest::newRow("CryptoAPI RC4, 128 bits") << encrypted(CryptoApiRc4(defaultPassword, 128)) << plain;
    QTest::newRow("RC4, a password of its own")
        << encrypted(StandardRc4(QStringLiteral("segredo"))) << "error: The workbook is encrypted with a password";
    QTest::newRow("CryptoAPI RC4, a password of its own") << encrypted(CryptoApiRc4(QStringLiteral("segredo"), 128))
                                                          << "error: The workbook is encrypted with a password";
}

void TestWorkbook::encryptedWithTheDefaultPassword()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(Read(data), expected);
}

void TestWorkbook::openedByContentNotByName()
{
    QTemporaryDir folder;
    const QString xlsxNamedXls = folder.filePath(QStringLiteral("really-xlsx.xls"));
    const QString xlsNamedXlsx = folder.filePath(QStringLiteral("really-xls.xlsx"));
    // If the table could not be written, its path is empty, the copy fails and the test stops
    // here.
    QVERIFY(QFile::copy(WriteTableXlsx(folder.path()), xlsxNamedXls));
    QVERIFY(QFile::copy(Fixture(QStringLiteral("table.xls")), xlsNamedXlsx));
    TWorkbookReader reader(PtBr);
    TWorksheet sheet;
    QVERIFY(reader.ReadFile(xlsxNamedXls, sheet));
    QCOMPARE(Dump(sheet), TableDump);
    QVERIFY(reader.ReadFile(xlsNamedXlsx, sheet));
    QCOMPARE(Dump(sheet), TableDump);
    // After two successful reads the same reader must still report a failure, with an error of its
    // own.
    QVERIFY(!reader.ReadFile(folder.filePath(QStringLiteral("missing.xlsx")), sheet));
    QVERIFY(reader.Errors().join(u'\n').contains(QStringLiteral("cannot be opened")));
}

void TestWorkbook::corruptFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    // Part of the expected message; the test also asks for the "error: " prefix, so a sheet whose
    // text happens to contain these words does not pass.
    QTest::addColumn<QString>("error");

    const QByteArray good = MakeXlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const QByteArray xls = FileBytes(Fixture(QStringLiteral("table.xls")));
    QByteArray flipped =
        MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(2000, 'z') + "</t></is></c></row>");
    // Damage the compressed bytes of the last member (the sheet) without touching the directory.
    const qsizetype sheetHeader = flipped.lastIndexOf("xl/worksheets/sheet1.xml", flipped.lastIndexOf("PK\x01\x02"));
    // The member's name is 24 bytes long, so 40 bytes from its start lies beyond it, in the
    // compressed data. The header and the directory stay intact, and the damage shows only on
    // inflating.
    for (qsizetype i = sheetHeader + 40; i < sheetHeader + 60; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);

    // Both documents declare entities in a DTD. The error expected for them names the declaration
    // itself, so parsing has to stop before an entity is expanded or a file is opened.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&lol2;</t></si></sst>";
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row></sheetData></worksheet>";

    // The encryption flag of the sheet's entry, set in its local header and in the central directory.
    QByteArray encrypted = good;
    // The search goes back from the last mention of the sheet's name, which is in the central
    // directory, to the nearest signature. As the sheet is the last member, that is its own entry
    // both times. The flags are at byte 6 of a local header and at byte 8 of a directory entry.
    for (const QByteArray& signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        const qsizetype entry = encrypted.lastIndexOf(signature, encrypted.lastIndexOf("xl/worksheets/sheet1.xml"));
        const int flagAt = signature.at(2) == '\x03' ? 6 : 8;
        encrypted[entry + flagAt] = char(encrypted[entry + flagAt] | 1);
    }

    QTest::newRow("empty") << QByteArray() << "The file is empty";
    QTest::newRow("encrypted member") << encrypted << "The workbook is encrypted";
    QTest::newRow("not a workbook") << QByteArray("name;value\nx;1\n") << "not an Excel workbook";
    // A zip keeps its directory at the end, so the first half has none.
    QTest::newRow("zip truncated") << good.left(good.size() / 2) << "not a valid zip archive";
    QTest::newRow("zip member corrupt") << flipped << "zip archive is corrupt";
    QTest::newRow("zip without workbook")
        << MakeZip({{QStringLiteral("readme.txt"), "hello"}}) << "not an Excel workbook";
    QTest::newRow("workbook without worksheet") << MakeZip(XlsxMembers({})) << "The workbook has no worksheet";
    // The first four members are the content types, the two relationship parts and the workbook;
    // the sheet after them is dropped while the workbook still refers to it.
    QTest::newRow("sheet part missing") << MakeZip(
        XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), SheetXml("")}}).mid(0, 4))
                                        << "no part \"xl/worksheets/sheet1.xml\"";
    QTest::newRow("entity expansion in shared strings")
        << MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", laughs) << "document type declaration";
    QTest::newRow("external entity in the sheet")
        << MakeZip(XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), external}})) << "document type declaration";
    // XML itself defines five entities, and nbsp, known from HTML, is not one of them.
    QTest::newRow("undefined entity") << MakeXlsx(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>")
                                      << "malformed";
    QTest::newRow("shared string out of range")
        << MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", SharedStringsXml("<si><t>a</t></si>"))
        << "Cell A1 refers to shared string 5, which does not exist";
    // The XML declaration, the root tag and <sheetData> take 144 bytes, so a cut at 150 falls
    // inside the tag of the first row.
    QTest::newRow("sheet XML cut short") << MakeZip(XlsxMembers(
        {{QStringLiteral("worksheets/sheet1.xml"), SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").left(150)}}))
                                         << "ends too early";
    QTest::newRow("mismatched tags") << MakeXlsx("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>") << "malformed";
    // Numbers in the file use a point whatever the locale of the reader; the decimal comma is for
    // output.
    QTest::newRow("invalid number") << MakeXlsx("<row r=\"1\"><c r=\"B1\"><v>12,5</v></c></row>")
                                    << "Cell B1 holds an invalid number";
    QTest::newRow("invalid cell reference")
        << MakeXlsx("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>") << "invalid cell reference \"1A\"";
    // XFD is the last column, number 16384, and XFE the one after it.
    QTest::newRow("cell beyond the last column")
        << MakeXlsx("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << "invalid cell reference";
    // One more than the last row, 1048576. The cell has no reference, so the row number alone must
    // be refused.
    QTest::newRow("row beyond the last row")
        << MakeXlsx("<row r=\"1048577\"><c><v>1</v></c></row>") << "invalid row number";
    QTest::newRow("unknown cell type") << MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>")
                                       << "unknown type \"q\"";
    QTest::newRow("shared strings not XML")
        << MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<sst><si><t>a</si>")
        << "\"xl/sharedStrings.xml\" is malformed XML";
    // 2048 bytes are the header and three sectors; the directory and the allocation table lie
    // behind the stream and are gone.
    QTest::newRow("xls truncated") << xls.left(2048) << "truncated or corrupt";
    QTest::newRow("xls header only") << xls.left(512) << "truncated or corrupt";
    // make_xls_fixtures writes the allocation table as the last sector, so this overwrites its
    // links with numbers far outside the file.
    QByteArray brokenFat = xls;
    brokenFat.replace(brokenFat.size() - 512, 512, QByteArray(512, '\x07'));
    QTest::newRow("xls allocation table broken") << brokenFat << "corrupt";
    // Found by fuzzing the .xls library this reader replaced, which overran a buffer on it.
    QTest::newRow("xls crafted against an earlier reader")
        << FileBytes(Fixture(QStringLiteral("crashes-freexl.xls"))) << "compound file structure is corrupt";

    const QList<QByteArray> formats = BiffFormatGlobals();
    const QByteArray oneCell = BiffRecord(0x0203, CellHead(0, 0) + Le64(1));
    // Type 0 in FILEPASS is not the RC4 type 1 used elsewhere in these tests. The message does not
    // speak of a password, unlike that for an RC4 workbook with a password of its own.
    QTest::newRow("xls encrypted") << CompoundFile(
        BiffWorkbook(QList<QByteArray>{BiffRecord(0x002F, Le16(0))}, {{QStringLiteral("S"), {oneCell}}}))
                                   << "The workbook is encrypted";
    QTest::newRow("xls shared string out of range")
        << CompoundFile(BiffWorkbook({BiffRecord(0x00FC, Le32(1) + Le32(1) + BiffString(QStringLiteral("a"), false))},
                                     {{QStringLiteral("S"), {BiffRecord(0x00FD, CellHead(0, 0) + Le32(5))}}}))
        << "Cell A1 refers to shared string 5, which does not exist";
    // The string claims ten characters and only three follow, with no further record to continue
    // it.
    QTest::newRow("xls shared string cut short") << CompoundFile(BiffWorkbook(
        {BiffRecord(0x00FC, Le32(1) + Le32(1) + Le16(10) + char(0) + "abc")}, {{QStringLiteral("S"), {oneCell}}}))
                                                 << "shared string table is corrupt";
    // The sheet holds a cell, but its type marks it as a chart, so it must be passed over and no
    // worksheet remains.
    QTest::newRow("xls with a chart sheet only")
        << CompoundFile(BiffWorkbook(formats, {{QStringLiteral("G"), {oneCell}, 2, 0x0020}}))
        << "The workbook has no worksheet";
    QTest::newRow("xls without workbook stream")
        << CompoundFile(BiffWorkbook(formats, {{QStringLiteral("S"), {oneCell}}}), QStringLiteral("Other"))
        << "The file holds no Excel workbook stream";
    QTest::newRow("xls in an unknown code page")
        << CompoundFile(BiffWorkbook({BiffRecord(0x0042, Le16(12345))}, {{QStringLiteral("S"), {oneCell}}}, false),
                        QStringLiteral("Book"))
        << "The workbook's code page 12345 is not supported";
    // The version in the BOF record is 0x0400, where BIFF8 workbooks have 0x0600.
    QTest::newRow("xls of an older Excel")
        << CompoundFile(BiffRecord(0x0809, Le16(0x0400) + Le16(0x0005))) << "unsupported BIFF version (0x0400)";
    QByteArray cutSheet = BiffWorkbook(formats, {{QStringLiteral("S"), {oneCell, oneCell}}});
    cutSheet.chop(12);
    QTest::newRow("xls sheet cut short") << CompoundFile(cutSheet) << "truncated or corrupt";
    // A NUMBER record needs eight bytes after the cell's position and format, and has four here.
    // The message can name the cell because that part is complete.
    QTest::newRow("xls cell record cut short")
        << CompoundFile(BiffWorkbook(formats, {{QStringLiteral("S"), {BiffRecord(0x0203, CellHead(0, 0) + "1234")}}}))
        << "The record of cell A1 is corrupt";
    // The stream's fourth sector points back to its second: the chain runs in a circle.
    QByteArray circle = CompoundFile(BiffWorkbook(formats, {{QStringLiteral("S"), {oneCell}}}));
    const int streamSectors = int(circle.size() / 512) - 3; // header, stream, directory, allocation table
    // In this file the table follows the header and the stream. Its links have four bytes each, so
    // the link of the fourth sector is at byte 12, and the 1 is the number of the second sector.
    circle.replace(512 + streamSectors * 512 + 4 * 3, 4, Le32(1));
    QTest::newRow("xls sector chain in a circle") << circle << "runs in a circle";
    QByteArray outside = CompoundFile(BiffWorkbook(formats, {{QStringLiteral("S"), {oneCell}}}));
    // Changes the link of the first sector, so the chain leaves the file at its first step.
    outside.replace(512 + streamSectors * 512, 4, Le32(5000));
    QTest::newRow("xls sector beyond the file") << outside << "truncated or corrupt";
}

void TestWorkbook::corruptFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    const QString result = Read(data);
    // On failure the whole result is printed, either the other error or the dump of a file that
    // should have been refused.
    QVERIFY2(result.startsWith(QStringLiteral("error: ")) && result.contains(error), qPrintable(result));
}

void TestWorkbook::zipBombs_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // Four MiB of one character compress to very little, yet inflate to four times the limit for a
    // member set in the test.
    const QByteArray zeros(4 << 20, '0');
    const QByteArray sheet =
        SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + zeros + "</t></is></c></row>");
    QList<TZipMember> honest = XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), sheet}});
    QList<TZipMember> lying = honest;
    // The sheet is the last member, as there are no strings or styles after it. Its header now
    // claims 100 bytes, so a check of the declared size alone would let it pass.
    lying.last().DeclaredSize = 100;
    QTest::newRow("member larger than allowed") << MakeZip(honest) << "inflates beyond the limit of 1 MiB";
    // minizip stops at the declared size, and the checksum then fails.
    QTest::newRow("member lying about its size") << MakeZip(lying) << "fails its checksum";

    // 900 KiB is below the limit of 1 MiB for a single member; the sheet and the strings together
    // make 1800 KiB and go beyond the total.
    const QByteArray half(900 << 10, 'x');
    QTest::newRow("members larger than allowed together")
        << MakeXlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + half + "</t></is></c></row>",
                    SharedStringsXml("<si><t>" + half + "</t></si>"))
        << "The workbook inflates beyond the limit of 1 MiB";
}

void TestWorkbook::zipBombs()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    TWorkbookLimits limits;
    limits.MaxMemberSize = 1 << 20;
    // A total of 1.5 MiB leaves room for the limit of a single member to be hit first.
    limits.MaxInflatedSize = (1 << 20) + (1 << 19);
    // Matches just the row "members larger than allowed together", whose message names 1 MiB as
    // the total. The other row names begin with "member " and a space, so renaming rows can change
    // which limits apply.
    if (QByteArray(QTest::currentDataTag()).startsWith("members"))
        limits.MaxInflatedSize = 1 << 20;
    const QString result = Read(data, limits);
    QVERIFY2(result.startsWith(QStringLiteral("error: ")) && result.contains(error), qPrintable(result));
}

void TestWorkbook::hugeSheets_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<qint64>("maxCells");
    QTest::addColumn<QString>("error");
    QByteArray repeated;
    // The same cell 101 times: the used range is a single cell, so only the count of cells read
    // can exceed the limit of 100.
    for (int i = 0; i < 101; ++i)
        repeated += "<c r=\"A1\"><v>1</v></c>";
    // Two cells in opposite corners span 1048576 rows by 16384 columns, over 17 billion cells. The
    // range must be refused before room is made for it. The -1 leaves the default limits in place.
    QTest::newRow("two far-apart cells, default limits")
        << QByteArray(
               "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")
        << qint64(-1) << "used range A1:XFD1048576 holds more than 5000000 cells";
    // B to F are five columns, by 20 rows 100 cells, one more than the 99 allowed.
    QTest::newRow("used range over the limit")
        << QByteArray("<row r=\"1\"><c r=\"B1\"><v>1</v></c></row><row r=\"20\"><c r=\"F20\"><v>1</v></c></row>")
        << qint64(99) << "used range B1:F20 holds more than 99 cells";
    QTest::newRow("more cells than allowed")
        << "<row r=\"1\">" + repeated + "</row>" << qint64(100) << "holds more than 100 cells";
}

void TestWorkbook::hugeSheets()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(qint64, maxCells);
    QFETCH(QString, error);
    TWorkbookLimits limits;
    if (maxCells > 0)
        limits.MaxCells = maxCells;
    const QString result = Read(MakeXlsx(sheetData), limits);
    QVERIFY2(result.startsWith(QStringLiteral("error: ")) && result.contains(error), qPrintable(result));
}

void TestWorkbook::declaredDimension_data()
{
    // The dimension a sheet declares is a hint: the used range is what the cells span, inside it, past
    // it or exactly it; a dimension that names no usable rectangle is passed over; a cell given twice
    // keeps its last value; the limits hold either way.
    QTest::addColumn<QByteArray>("dimension");
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<qint64>("maxCells");
    QTest::addColumn<QString>("expected");
    // Three cells that span A1:B3, a range of six. The two limit rows at the end use this
    // difference.
    const QByteArray three = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    QTest::newRow("exactly the cells") << QByteArray("A1:B3") << three << qint64(-1) << "A1:B3; A1=1; B2=2; A3=x";
    QTest::newRow("larger than the cells") << QByteArray("A1:Z100") << three << qint64(-1) << "A1:B3; A1=1; B2=2; A3=x";
    // Row 1 comes a second time after row 3, so cells arrive out of order and D1 changes from 3 to
    // 5. B2 is given twice within its row and keeps the 4.
    QTest::newRow("cells past it, a cell given twice")
        << QByteArray("B2:C3")
        << QByteArray("<row r=\"1\"><c r=\"D1\"><v>3</v></c></row><row r=\"2\"><c r=\"B2\"><v>1</v></c>"
                      "<c r=\"B2\"><v>4</v></c></row><row r=\"3\"><c r=\"C3\"><v>2</v></c></row>"
                      "<row r=\"1\"><c r=\"D1\"><v>5</v></c></row>")
        << qint64(-1) << "B1:D3; D1=5; B2=4; C3=2";
    QTest::newRow("inside the cells") << QByteArray("B2") << three << qint64(-1) << "A1:B3; A1=1; B2=2; A3=x";
    // Corners in the wrong order, a missing or malformed corner, nothing at all, three corners,
    // and small letters. None of these is an error; the cells themselves give the range.
    for (const char* dimension : {"B3:A1", "A1:", "1A:B2", "", "A1:B2:C3", "a1:b3"})
        QTest::addRow("no rectangle: \"%s\"", dimension)
            << QByteArray(dimension) << three << qint64(-1) << "A1:B3; A1=1; B2=2; A3=x";
    // A proper rectangle, but far over the default limit. It must neither be refused nor have its
    // size set aside, because the actual cells are few.
    QTest::newRow("beyond the cells allowed")
        << QByteArray("A1:XFD1048576") << three << qint64(-1) << "A1:B3; A1=1; B2=2; A3=x";
    // Three cells are within the limit of 5, but their range of 2 by 3 is not.
    QTest::newRow("used range over the limit") << QByteArray("A1:B3") << three << qint64(5)
                                               << "error: The worksheet's used range A1:B3 holds more than 5 cells";
    QTest::newRow("more cells than allowed")
        << QByteArray("A1:B3") << three << qint64(2) << "error: The worksheet holds more than 2 cells";
}

void TestWorkbook::declaredDimension()
{
    QFETCH(QByteArray, dimension);
    QFETCH(QByteArray, sheetData);
    QFETCH(qint64, maxCells);
    QFETCH(QString, expected);
    TWorkbookLimits limits;
    if (maxCells > 0)
        limits.MaxCells = maxCells;
    // SheetXml writes no dimension, so it is put in just before the rows, where the format has it
    // and where it is read before any cell.
    const QByteArray sheet =
        SheetXml(sheetData).replace("<sheetData>", "<dimension ref=\"" + dimension + "\"/><sheetData>");
    QCOMPARE(Read(MakeZip(XlsxMembers({{QStringLiteral("worksheets/sheet1.xml"), sheet}})), limits), expected);
}

void TestWorkbook::repeatedValues_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow(".xlsx") << true;
    QTest::newRow(".xls") << false;
}

void TestWorkbook::repeatedValues()
{
    // Values that come again and again, each shown as a number, a date, a date and time, a time and an
    // elapsed time, among as many values that come once: every cell reads as its value alone does, and
    // a number as its text alone renders (written by the .xlsx in a different form each time).
    QFETCH(bool, xlsx);
    // Values at the borders where the way of rendering changes: both zeros, sums without a short
    // decimal, numbers around 0.0001, 1e15 and 2^53, and serials around the missing leap day of
    // 1900 and the end of the year 9999.
    const double pool[] = {0.0,
                           -0.0,
                           1.5,
                           -1.5,
                           0.1 + 0.2,
                           1 / 7.0,
                           -13 / 7.0,
                           123456789.123456,
                           0.0001,
                           0.00012,
                           -0.00009,
                           1e-5,
                           999999999999999.0,
                           999999999999999.9,
                           1e15 + 0.5,
                           9007199254740993.0,
                           1e20,
                           -42.0,
                           12.5,
                           std::nextafter(2.675, 3.0),
                           45285.5,
                           45285.0,
                           61.0,
                           59.75,
                           2958465.99,
                           2958466.5,
                           1e6 + 0.001};
    constexpr int Kinds = 5;
    constexpr int Rows = 4500;
    const int poolSize = int(std::size(pool));
    // 7 and the pool size of 27 have no common factor, so each column meets all pool values within
    // 27 rows, and neighbouring columns show different ones. The last column grows with the row,
    // so none of its values comes back.
    const auto value = [&](int ARow, int AColumn) {
        return AColumn < Kinds ? pool[(ARow * 7 + AColumn) % poolSize] : ARow + 0.5 + ARow / 1e6; // once each
    };
    QByteArray data;
    if (xlsx) {
        QByteArray rows;
        for (int row = 0; row < Rows; ++row) {
            rows += "<row r=\"" + QByteArray::number(row + 1) + "\">";
            for (int column = 0; column <= Kinds; ++column) {
                const double v = value(row, column);
                // The four forms differ as text but read back as the same double: the shortest
                // form does so by definition, and 17 significant digits are enough for any double.
                // A reader that remembers the text cannot recognise a repeated value by it.
                const QByteArray text = row % 4 == 0   ? QByteArray::number(v, 'g', QLocale::FloatingPointShortest)
                                        : row % 4 == 1 ? QByteArray::number(v, 'f', QLocale::FloatingPointShortest)
                                        : row % 4 == 2 ? QByteArray::number(v, 'g', 17)
                                                       : QByteArray::number(v, 'e', 16);
                // The cells carry no references, so they are placed by counting. Column 5 takes
                // style 0 again and is a number like column 0.
                rows += "<c s=\"" + QByteArray::number(column % Kinds) + "\"><v>" + text + "</v></c>";
            }
            rows += "</row>";
        }
        const QByteArray styles = StylesXml("", "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
                                                "<xf numFmtId=\"21\"/><xf numFmtId=\"46\"/>");
        data = MakeXlsx(rows, {}, styles);
    } else {
        QList<QByteArray> cells;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column <= Kinds; ++column)
                cells << BiffRecord(0x0203, CellHead(row, column, 15 + column % Kinds) + Le64(value(row, column)));
        data = CompoundFile(BiffWorkbook(BiffFormatGlobals(), {{QStringLiteral("Dados"), cells}}));
    }
    TWorkbookReader reader(PtBr);
    TWorksheet sheet;
    QVERIFY2(reader.ReadBytes(data, sheet), qPrintable(reader.Errors().join(u'|')));
    QCOMPARE(sheet.RowCount(), Rows);
    QCOMPARE(sheet.ColumnCount(), Kinds + 1);
    // Each cell reads as the first cell of its value and kind, which no earlier cell can have rendered.
    QHash<QPair<int, quint64>, QPair<int, int>> first;
    // What 45285.5 looks like in each kind. The elapsed time counts all hours since serial 0:
    // 45285.5 * 24 = 1086852.
    const QString shown[Kinds] = {QStringLiteral("45285,5"), QStringLiteral("25/12/2023"),
                                  QStringLiteral("25/12/2023 12:00:00"), QStringLiteral("12:00:00"),
                                  QStringLiteral("1086852:00:00")};
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column <= Kinds; ++column) {
            const double v = value(row, column);
            const int kind = column % Kinds;
            const QString text = sheet.Text(row + 1, column + 1);
            quint64 bits;
            // Values are told apart by their bits, since 0.0 == -0.0 would put the two zeros under
            // one key.
            std::memcpy(&bits, &v, sizeof bits);
            const auto found = first.constFind({kind, bits});
            if (found == first.cend())
                first.insert({kind, bits}, {row, column});
            else
                QCOMPARE(text, sheet.Text(found->first + 1, found->second + 1));
            // Comparing cells with each other would miss an error they share, so numbers are also
            // checked against the formatter on its own.
            if (kind == 0)
                QCOMPARE(text, TWorkbookText::FormatNumber(v, PtBr));
            if (v == 45285.5)
                QCOMPARE(text, shown[kind]);
        }
    }
}

void TestWorkbook::rendering_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("pt-BR") << PtBr << 45285.5 << "45285,5"
                           << "25/12/2023"
                           << "25/12/2023 12:00:00";
    QTest::newRow("en-US, four-digit years") << us << 45285.25 << "45285.25"
                                             << "12/25/2023"
                                             << "12/25/2023 6:00:00 AM";
    // The time is 0.4 seconds before midnight and rounds up to it, so the day has to move on as
    // well, in the date alone and in the date with time.
    QTest::newRow("pt-BR, rounds to the second") << PtBr << 45285.0 + 86399.6 / 86400 << "45285,999995370374"
                                                 << "26/12/2023"
                                                 << "26/12/2023 00:00:00";
}

void TestWorkbook::rendering()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QCOMPARE(TWorkbookText::FormatNumber(value, locale), number);
    QCOMPARE(TWorkbookText::FormatDate(value, locale), date);
    QCOMPARE(TWorkbookText::FormatDateTime(value, locale), dateTime);
    // What was rendered reads back through the locale.
    QCOMPARE(locale.toDouble(number), value);
    // Parses the text with the very format it was written in, which must suit both locales, with
    // 24 hours and with AM and PM.
    QCOMPARE(locale.toDateTime(dateTime, TWorkbookText::DateTimeFormat(locale)).isValid(), true);
}

void TestWorkbook::numberTexts_data()
{
    // The shortest text that reads back as the value, whatever way it is found: a few decimals, many, an
    // exponent, a sign or a separator of more than one byte.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale sv(QLocale::Swedish, QLocale::Sweden);
    QTest::newRow("two decimals") << PtBr << 1.25 << "1,25";
    QTest::newRow("negative, three decimals") << PtBr << -1e6 - 0.001 << "-1000000,001";
    QTest::newRow("six decimals") << us << 123456789.123456 << "123456789.123456";
    // From 0.0001 up numbers are written out; the next row, just below, takes the exponent form
    // with at least two exponent digits.
    QTest::newRow("the least fixed magnitude") << PtBr << 0.0001 << "0,0001";
    QTest::newRow("below it, an exponent") << PtBr << 0.00009 << "9E-05";
    QTest::newRow("a sum that no short decimal names") << PtBr << 0.1 + 0.2 << "0,30000000000000004";
    QTest::newRow("a seventh") << us << 13 / 7.0 << "1.8571428571428572";
    QTest::newRow("seven decimals") << us << 0.1234567 << "0.1234567";
    // The neighbour of 2.675 must not be shortened to it: the two are different doubles, and it
    // takes 17 digits to tell them apart.
    QTest::newRow("next to a short decimal") << us << std::nextafter(2.675, 3.0) << "2.6750000000000003";
    QTest::newRow("the greatest fixed magnitude") << us << 999999999999999.9 << "999999999999999.9";
    QTest::newRow("a whole number") << PtBr << -42.0 << "-42";
    // The Swedish locale uses U+2212 as its minus, which takes three bytes in UTF-8, so code that
    // expects signs of one byte would go wrong.
    QTest::newRow("minus of three bytes") << sv << -1.25 << QString(QChar(0x2212)) + QStringLiteral("1,25");
}

void TestWorkbook::numberTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TWorkbookText::FormatNumber(value, locale), text);
    // Being short is not enough: the text must give back exactly the same double.
    QCOMPARE(locale.toDouble(text), value);
}

void TestWorkbook::datesAcrossTheCalendar_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("pt-BR") << PtBr;
    QTest::newRow("en-US, 12 hours") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestWorkbook::datesAcrossTheCalendar()
{
    // Every date a serial can name, sampled, with the leap days and the ends of the range, reads as
    // the calendar's own date and time of day.
    QFETCH(QLocale, locale);
    QList<qint64> days{0,     1,     59,    60,    61,    365,   366,   424,   425,     36523,
                       36524, 36584, 36585, 36586, 73049, 73050, 73109, 73110, 2958464, 2958465};
    // Steps of 4999 days add about 590 samples up to 2958465, which is 31 December 9999.
    for (qint64 day = 0; day < 2958466; day += 4999)
        days << day;
    // The formatter counts days from this date: 61 is 1 March 1900, as in a cell, but 59 is 27
    // February, where a cell with serial 59 shows the 28th. Values from 1900-system cells before
    // March 1900 therefore have to be shifted before they get here.
    const QDate epoch(1899, 12, 30);
    for (const qint64 day : std::as_const(days)) {
        // Spreads the times over the day in a fixed pattern. The product reaches 23 billion, which
        // needs the 64-bit type of day.
        const int second = int(day * 7919 % 86400);
        // The quarter second keeps the value away from the edge between two seconds. Near day
        // 2958465 neighbouring doubles are some 0.00004 seconds apart, so an exact second could
        // fall on either side.
        const double value = double(day) + (second + 0.25) / 86400.0;
        // UTC has no daylight saving time, so no hour is skipped or repeated in the expected
        // value.
        const QDateTime expected(epoch.addDays(day), QTime(0, 0).addSecs(second), Qt::UTC);
        QCOMPARE(TWorkbookText::FormatDate(value, locale),
                 locale.toString(expected.date(), TWorkbookText::DateFormat(locale)));
        QCOMPARE(TWorkbookText::FormatDateTime(value, locale),
                 locale.toString(expected, TWorkbookText::DateTimeFormat(locale)));
    }
}

// Provides main with a QCoreApplication, so the tests run without a display. The class is declared
// in a .cpp file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
