/*
 * Tests the spreadsheet reader against workbooks written with libxlsxwriter into a temporary
 * folder, plus a stored .xls fixture. initTestCase sets the Brazilian locale and writes three
 * shared workbooks, which later tests open with readers of their own. Covered are column letters,
 * cursor movement, reads of a given row, conversions of cell texts, and the errors for bad files
 * and unknown columns. Row numbers passed to the reader are sheet rows counted from 1, whereas the
 * writer library counts rows and columns from 0.
 */
#include "Zo.Spreadsheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <cmath>
#include <functional>

namespace {

// The expected texts depend on this locale: a comma as decimal mark and the day before the month
// in dates.
const QLocale PtBr(QLocale::Portuguese, QLocale::Brazil);

// The texts whose conversions are checked, one per row of column B from row 1.
const QStringList ConversionTexts = {
    QStringLiteral("12,5"),
    QStringLiteral(""),
    QStringLiteral("yes"),
    QStringLiteral("1"),
    QStringLiteral("   "),
    QStringLiteral("12"),
    QStringLiteral("-7"),
    QStringLiteral("Texto"),
    QStringLiteral("1.234,5"),
    QStringLiteral("25/12/2023"),
    QStringLiteral("25/12/2023 10:30:00"),
    QStringLiteral("10:30:00"),
    QStringLiteral("TRUE"),
    QStringLiteral("3/1/2024 8:05"),
    QStringLiteral("99999999999"),
    QStringLiteral("1,5E+3"),
};

// Creates a workbook with one sheet, lets AFill write the cells and returns the path, or an empty
// string when the file could not be written. workbook_close both writes the file and frees the
// workbook, so AFill must not keep the pointers it receives.
QString Write(const QString& APath, const std::function<void(lxw_workbook*, lxw_worksheet*)>& AFill)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    AFill(workbook, sheet);
    return workbook_close(workbook) == LXW_NO_ERROR ? APath : QString();
}

// Turns the outcome of a call into one text, "Class: message" or "nothing raised", so a test can
// compare error type and wording in one go. Exceptions not derived from Exception are not caught
// here.
template <typename F>
QString Raised(F AFunction)
{
    try {
        AFunction();
    } catch (const Exception& AError) {
        return AError.ClassName() + QStringLiteral(": ") + AError.Message();
    }
    return QStringLiteral("nothing raised");
}

} // namespace

// Qt Test runs initTestCase first and the other slots in the order declared. A slot whose name
// ends in _data fills the rows for the slot of the same name without that ending, which then runs
// once for each row.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columnLetters_data();
    void columnLetters();
    void usedRangeNotAtA1();
    void otherRowsLeaveTheCursor();
    void conversions_data();
    void conversions();
    void dateAndNumberCellsReadBack();
    void cellTexts();
    void unknownColumn();
    void loadingFailures_data();
    void loadingFailures();
    void readerForMissingFile();
    void sameTableFromXlsAndXlsx();

private:
    // Deletes the folder and the workbooks in it when the test object is destroyed.
    QTemporaryDir FFolder;
    QString FRange;       // B2:C4 with a blank row 3
    QString FConversions; // ConversionTexts in column B
    QString FKinds;       // typed cells
};

void TestSpreadsheet::initTestCase()
{
    // Must come before the readers are used, since numbers and dates are turned into text and back
    // by locale.
    QLocale::setDefault(PtBr);
    QVERIFY(FFolder.isValid());
    // Indexes count from 0, so (1, 1) is B2 and (3, 2) is C4. Nothing is written at row index 2,
    // which leaves sheet row 3 blank inside the used range.
    FRange = Write(FFolder.filePath(QStringLiteral("range.xlsx")), [](lxw_workbook*, lxw_worksheet* ASheet) {
        worksheet_write_string(ASheet, 1, 1, "b2", nullptr);
        worksheet_write_string(ASheet, 1, 2, "c2", nullptr);
        worksheet_write_string(ASheet, 3, 1, "b4", nullptr);
        worksheet_write_number(ASheet, 3, 2, 4, nullptr);
    });
    FConversions = Write(FFolder.filePath(QStringLiteral("conversions.xlsx")), [](lxw_workbook*,
                                                                                  lxw_worksheet* ASheet) {
        for (int i = 0; i < ConversionTexts.size(); ++i) {
            // The label in column A keeps each sheet row present, even the one whose text is
            // empty. Row numbers thus stay equal to the list index plus 1.
            worksheet_write_string(ASheet, lxw_row_t(i), 0, "label", nullptr);
            // An empty text is not written at all, so that row tests a missing cell in an existing
            // row.
            if (!ConversionTexts.at(i).isEmpty())
                worksheet_write_string(ASheet, lxw_row_t(i), 1, ConversionTexts.at(i).toUtf8().constData(), nullptr);
        }
    });
    FKinds = Write(FFolder.filePath(QStringLiteral("kinds.xlsx")), [](lxw_workbook* ABook, lxw_worksheet* ASheet) {
        lxw_format* date = workbook_add_format(ABook);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* stamp = workbook_add_format(ABook);
        format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
        lxw_format* time = workbook_add_format(ABook);
        format_set_num_format(time, "hh:mm:ss");
        // Dates are stored as day numbers with the time as a fraction: 45285 is 25/12/2023, .4375
        // is 10.5 / 24 or 10:30, and 0.75 is 18:00. The number format is what marks these cells as
        // dates.
        worksheet_write_number(ASheet, 0, 0, 45285, date);
        worksheet_write_number(ASheet, 0, 1, 45285.4375, stamp);
        worksheet_write_number(ASheet, 0, 2, 0.75, time);
        worksheet_write_number(ASheet, 0, 3, 12.5, nullptr);
        worksheet_write_number(ASheet, 0, 4, 1.0 / 3, nullptr);
        worksheet_write_boolean(ASheet, 0, 5, 1, nullptr);
        worksheet_write_number(ASheet, 0, 6, -1234567.25, nullptr);
    });
    QVERIFY(!FRange.isEmpty() && !FConversions.isEmpty() && !FKinds.isEmpty());
}

// The rows sit where the letter count changes: 26 is Z and 27 is AA, 702 is ZZ and 703 is AAA.
// There is no zero digit, so XFD is 24 * 676 + 6 * 26 + 4 = 16384. Zero and negative numbers have
// no letters.
void TestSpreadsheet::columnLetters_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("letters");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("-5") << -5 << "";
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("16384") << 16384 << "XFD";
}

void TestSpreadsheet::columnLetters()
{
    QFETCH(int, number);
    QFETCH(QString, letters);
    QCOMPARE(TSpreadSheetFunctions::NumberToColumnLetter(number), letters);
    // Numbers below 1 give an empty text, from which the number cannot be regained, so the way
    // back is checked for positive numbers alone.
    if (number > 0)
        QCOMPARE(TSpreadSheetFunctions::ColumnLetterToNumber(letters), number);
    // No case folding: a lower-case letter counts by its own code.
    QCOMPARE(TSpreadSheetFunctions::ColumnLetterToNumber(QStringLiteral("a")), 33);
}

void TestSpreadsheet::usedRangeNotAtA1()
{
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(FRange);
    // Fields are named by sheet column, with RowNum in front. The used range starts at B, so there
    // is no field A.
    QCOMPARE(reader->GetInstance()->FieldNames(), QStringList({"RowNum", "B", "C"}));
    // Rows 2 to 4 make three records; the blank row 3 counts as one.
    QCOMPARE(reader->RecordCount(), 3);
    QVERIFY(reader->Bof());
    QVERIFY(!reader->Eof());
    QList<int> rows;
    QStringList values;
    // RecNo gives the sheet row, so the first record is 2 and not 1. The blank row is visited as
    // well and yields "/".
    for (reader->First(); !reader->Eof(); reader->Next()) {
        rows << reader->RecNo();
        values << reader->GetValueAsString(QStringLiteral("B")) + u'/' + reader->GetValueAsString(QStringLiteral("C"));
    }
    QCOMPARE(rows, QList<int>({2, 3, 4}));
    QCOMPARE(values, QStringList({"b2/c2", "/", "b4/4"}));
    QCOMPARE(reader->RecNo(), 4); // past the end the cursor stays on the last row
    // Eof was set by moving past row 4, but the cursor itself stayed there. One step back
    // therefore lands on row 3 and clears Eof.
    reader->Prior();
    QCOMPARE(reader->RecNo(), 3);
    QVERIFY(!reader->Eof());
    // The first step goes from row 3 to row 2; the second finds no earlier row, so it sets Bof and
    // the cursor stays on 2.
    reader->Prior();
    reader->Prior();
    QVERIFY(reader->Bof());
    QCOMPARE(reader->RecNo(), 2);
    // Last sets Eof at once, without a further Next, so a loop that tests Eof would not visit the
    // last row from here.
    reader->Last();
    QVERIFY(reader->Eof());
    QCOMPARE(reader->RecNo(), 4);
    // RowNum comes back as a number, not a text. The next check shows that field names ignore case
    // and that a row argument wins over the cursor, which is still on row 4.
    QCOMPARE(reader->GetValue(QStringLiteral("RowNum")), QVariant(4));
    QCOMPARE(reader->GetValue(QStringLiteral("rownum"), 2), QVariant(2));
}

void TestSpreadsheet::otherRowsLeaveTheCursor()
{
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(FRange);
    QCOMPARE(reader->RecNo(), 2);
    // The second argument is a sheet row, not a record index: 4 means row 4, the third record.
    // Such a read must leave the cursor where it was.
    QCOMPARE(reader->GetValueAsString(QStringLiteral("B"), 4), QStringLiteral("b4"));
    QCOMPARE(reader->GetValueAsInteger(QStringLiteral("C"), 4), 4);
    QCOMPARE(reader->RecNo(), 2);
    QCOMPARE(reader->GetValueAsString(QStringLiteral("B")), QStringLiteral("b2"));
    // A row that the table does not hold reads as an empty cell, never as another row.
    for (const int row : {99, 1, 0, -2}) {
        QCOMPARE(reader->GetValueAsString(QStringLiteral("B"), row), QString());
        QCOMPARE(reader->GetValue(QStringLiteral("B"), row), QVariant(QString()));
        QVERIFY(reader->IsEmptyValue(QStringLiteral("B"), row));
        QCOMPARE(reader->GetValueAsInteger(QStringLiteral("C"), row), 0);
        // A row outside the table gives 0.0, and further down an empty date-time, without an
        // error. That differs from a blank cell in an existing row, where conversions expects
        // EConvertError from both calls.
        QCOMPARE(reader->GetValueAsFloat(QStringLiteral("C"), row), 0.0);
        QCOMPARE(reader->GetValueAsBoolean(QStringLiteral("C"), row), false);
        QCOMPARE(reader->GetValueAsDateTime(QStringLiteral("C"), row), TDateTime());
        QCOMPARE(reader->GetValue(QStringLiteral("RowNum"), row), QVariant(0));
    }
    QCOMPARE(reader->RecNo(), 2);
}

void TestSpreadsheet::conversions_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<QString>("floating"); // the number, or the error raised
    QTest::addColumn<QString>("dateTime"); // ISO text, or the error raised
    QTest::addColumn<bool>("empty");
    // Finds the sheet row from the text itself, so the list can be reordered without touching the
    // rows below. A text missing from the list would give row 0.
    const auto row = [](const QString& AText) { return int(ConversionTexts.indexOf(AText)) + 1; };
    // Expected errors share the column with expected values; %1 is filled with the cell text as
    // the reader reports it.
    const QString noFloat = QStringLiteral("EConvertError: '%1' is not a valid floating point value");
    const QString noDate = QStringLiteral("EConvertError: '%1' is not a valid date and time");
    // 12,5 is a valid float but not a whole number, and the integer read then gives 0 instead of
    // raising an error. The float and date reads do raise one.
    QTest::newRow("12,5") << row("12,5") << 0 << false << "12.5" << noDate.arg("12,5") << false;
    QTest::newRow("empty cell") << row("") << 0 << false << noFloat.arg("") << noDate.arg("") << true;
    QTest::newRow("yes") << row("yes") << 0 << true << noFloat.arg("yes") << noDate.arg("yes") << false;
    // The text 1 is not true as a boolean, whereas yes, Texto and TRUE are.
    QTest::newRow("1") << row("1") << 1 << false << "1" << noDate.arg("1") << false;
    // Blanks are trimmed before converting, so the errors quote an empty text and the cell counts
    // as empty.
    QTest::newRow("blanks only") << row("   ") << 0 << false << noFloat.arg("") << noDate.arg("") << true;
    QTest::newRow("12") << row("12") << 12 << false << "12" << noDate.arg("12") << false;
    QTest::newRow("-7") << row("-7") << -7 << false << "-7" << noDate.arg("-7") << false;
    QTest::newRow("Texto") << row("Texto") << 0 << true << noFloat.arg("Texto") << noDate.arg("Texto") << false;
    // The float read takes a decimal comma but refuses a grouping dot, so 1.234,5 is an error and
    // not 1234.5.
    QTest::newRow("grouped number") << row("1.234,5") << 0 << false << noFloat.arg("1.234,5") << noDate.arg("1.234,5")
                                    << false;
    QTest::newRow("date") << row("25/12/2023") << 0 << false << noFloat.arg("25/12/2023") << "2023-12-25T00:00:00"
                          << false;
    QTest::newRow("date-time") << row("25/12/2023 10:30:00") << 0 << false << noFloat.arg("25/12/2023 10:30:00")
                               << "2023-12-25T10:30:00" << false;
    // A time alone falls on day zero of the date count, which is 1899-12-30.
    QTest::newRow("time") << row("10:30:00") << 0 << false << noFloat.arg("10:30:00") << "1899-12-30T10:30:00" << false;
    QTest::newRow("TRUE") << row("TRUE") << 0 << true << noFloat.arg("TRUE") << noDate.arg("TRUE") << false;
    QTest::newRow("date-time without zeros or seconds")
        << row("3/1/2024 8:05") << 0 << false << noFloat.arg("3/1/2024 8:05") << "2024-01-03T08:05:00" << false;
    // Too large for a 32-bit integer, so the integer read gives 0 and no wrapped value, while the
    // float read keeps all digits.
    QTest::newRow("beyond 32 bits") << row("99999999999") << 0 << false << "99999999999" << noDate.arg("99999999999")
                                    << false;
    QTest::newRow("exponent") << row("1,5E+3") << 0 << false << "1500" << noDate.arg("1,5E+3") << false;
}

void TestSpreadsheet::conversions()
{
    QFETCH(int, row);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    QFETCH(QString, floating);
    QFETCH(QString, dateTime);
    QFETCH(bool, empty);
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(FConversions);
    const QString b = QStringLiteral("B");
    QCOMPARE(reader->GetValueAsInteger(b, row), integer);
    QCOMPARE(reader->GetValueAsBoolean(b, row), boolean);
    QCOMPARE(reader->IsEmptyValue(b, row), empty);
    double number = 0;
    const QString floatError = Raised([&] { number = reader->GetValueAsFloat(b, row); });
    // The number is compared as text because the column may hold an error instead. With 17
    // significant digits a slightly wrong value would show; 12.5 still prints as "12.5" and 1,5E+3
    // as "1500".
    QCOMPARE(floatError == u"nothing raised" ? QString::number(number, 'g', 17) : floatError, floating);
    TDateTime stamp;
    const QString dateError = Raised([&] { stamp = reader->GetValueAsDateTime(b, row); });
    QCOMPARE(dateError == u"nothing raised" ? stamp.ToQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                            : dateError,
             dateTime);
    // The date read must give the whole part of the stamp and the time read the fraction:
    // 25/12/2023 10:30:00 is 45285.4375, so 45285 and 0.4375. For a text that is no date, both
    // must raise the same error as the date-time read.
    if (dateError == u"nothing raised") {
        QCOMPARE(reader->GetValueAsDate(b, row).Value(), std::trunc(stamp.Value()));
        QCOMPARE(reader->GetValueAsTime(b, row).Value(), stamp.Value() - std::trunc(stamp.Value()));
    } else {
        QCOMPARE(Raised([&] { reader->GetValueAsDate(b, row); }), dateTime);
        QCOMPARE(Raised([&] { reader->GetValueAsTime(b, row); }), dateTime);
    }
    // The reads above named their row, so the cursor is still on the first one.
    QCOMPARE(reader->RecNo(), 1);
}

void TestSpreadsheet::dateAndNumberCellsReadBack()
{
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(FKinds);
    // The text follows the value and not the full cell format: a whole day shows no time, a
    // fraction below one day shows no date, and cell B shows seconds although its format has none.
    QCOMPARE(reader->GetValueAsString(QStringLiteral("A")), QStringLiteral("25/12/2023"));
    QCOMPARE(reader->GetValueAsDate(QStringLiteral("A")), TDate(45285));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("B")), QStringLiteral("25/12/2023 10:30:00"));
    QCOMPARE(reader->GetValueAsDateTime(QStringLiteral("B")), TDateTime(45285.4375));
    QCOMPARE(reader->GetValueAsTime(QStringLiteral("B")), TTime(0.4375));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("C")), QStringLiteral("18:00:00"));
    QCOMPARE(reader->GetValueAsTime(QStringLiteral("C")), TTime(0.75));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("D")), QStringLiteral("12,5"));
    QCOMPARE(reader->GetValueAsFloat(QStringLiteral("D")), 12.5);
    // 12.5 is read by way of its text "12,5", which is not a whole number, so the result is 0 and
    // not 12.
    QCOMPARE(reader->GetValueAsInteger(QStringLiteral("D")), 0);
    QCOMPARE(reader->GetValueAsFloat(QStringLiteral("E")), 1.0 / 3); // shortest text, exact value
    QCOMPARE(reader->GetValueAsString(QStringLiteral("F")), QStringLiteral("TRUE"));
    QVERIFY(reader->GetValueAsBoolean(QStringLiteral("F")));
    // Numbers are written without grouping dots, which the float read in the next line would
    // refuse.
    QCOMPARE(reader->GetValueAsString(QStringLiteral("G")), QStringLiteral("-1234567,25"));
    QCOMPARE(reader->GetValueAsFloat(QStringLiteral("G")), -1234567.25);
}

void TestSpreadsheet::cellTexts()
{
    // Longer than the 500 characters a cell text may have in the reader, so cell B must come back
    // cut to 500.
    const QString longText(600, u'x');
    const QString path = Write(FFolder.filePath(QStringLiteral("texts.xlsx")), [&](lxw_workbook*,
                                                                                   lxw_worksheet* ASheet) {
        worksheet_write_string(ASheet, 0, 0, "  Peça α \t ", nullptr);
        worksheet_write_string(ASheet, 0, 1, longText.toUtf8().constData(), nullptr);
        worksheet_write_string(ASheet, 0, 2, "中文 ☃ 😀", nullptr);
        // The emoji takes two UTF-16 units, which makes 499 + 2 = 501. A plain cut at 500 would
        // fall between them, so the whole character is dropped and 499 remain.
        worksheet_write_string(ASheet, 0, 3, (QString(499, u'y') + QStringLiteral("😀")).toUtf8().constData(), nullptr);
    });
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(path);
    // Blanks and tabs are trimmed at both ends while the blank inside the text stays. GetValue
    // must return the same trimmed text.
    QCOMPARE(reader->GetValueAsString(QStringLiteral("A")), QStringLiteral("Peça α"));
    QCOMPARE(reader->GetValue(QStringLiteral("A")), QVariant(QStringLiteral("Peça α")));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("B")), QString(500, u'x'));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("C")), QStringLiteral("中文 ☃ 😀"));
    // Cut at 500 without keeping half of a surrogate pair.
    QCOMPARE(reader->GetValueAsString(QStringLiteral("D")), QString(499, u'y'));
}

void TestSpreadsheet::unknownColumn()
{
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(FRange);
    // The table covers B and C. D lies to the right of it, and A is a real sheet column but
    // outside the used range, so both are unknown fields.
    QCOMPARE(Raised([&] { reader->GetValueAsString(QStringLiteral("D")); }),
             QStringLiteral("ESpreadsheetException: Field 'D' not found"));
    // The column is checked even when the row does not exist: row 99 alone would read as empty,
    // but an unknown name still raises an error.
    QCOMPARE(Raised([&] { reader->GetValue(QStringLiteral("A"), 99); }),
             QStringLiteral("ESpreadsheetException: Field 'A' not found"));
    QCOMPARE(reader->GetValueAsString(QStringLiteral("b")), QStringLiteral("b2"));
}

void TestSpreadsheet::loadingFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("not a workbook") << QByteArray(
        "a;b\n1;2\n") << "ESpreadsheetException: The file is not an Excel workbook (neither .xlsx nor .xls)";
    QTest::newRow("empty file") << QByteArray() << "ESpreadsheetException: The file is empty";
    // The fixture folder macro has to expand to a string literal, since it is joined to the file
    // name at compile time.
    QFile xls(QStringLiteral(VW_XLS_FIXTURES_DIR "/table.xls"));
    QVERIFY(xls.open(QIODevice::ReadOnly));
    QTest::newRow("truncated .xls") << xls.read(
        2000) << "ESpreadsheetException: The workbook cannot be read: the file is truncated or corrupt";
    // Reads the workbook that initTestCase wrote and keeps its first 1000 bytes, which lose the
    // zip directory stored at the end of the file.
    QFile xlsx(FRange);
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    QTest::newRow("truncated .xlsx") << xlsx.read(1000) << "ESpreadsheetException: The file is not a valid zip archive";
}

void TestSpreadsheet::loadingFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // The row's tag goes into the name, so rows do not share a file. The ending is .xlsx even for
    // the .xls bytes, and the expected errors still differ, so the content and not the name
    // decides how a file is read.
    const QString path = FFolder.filePath(QStringLiteral("broken-%1.xlsx").arg(QLatin1String(QTest::currentDataTag())));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered bytes; the reader opens the file by path right after.
    file.close();
    QCOMPARE(Raised([&] { TSpreadsheet::New(path); }), error);
}

void TestSpreadsheet::readerForMissingFile()
{
    const QString missing = FFolder.filePath(QStringLiteral("missing.xlsx"));
    // A missing file is no error for New: it gives an empty reader that is at Bof and Eof
    // together, with RecNo 0. Callers who need the error get it from LoadFromFile, as the last
    // check shows.
    const std::shared_ptr<ISpreadsheet> reader = TSpreadsheet::New(missing);
    QCOMPARE(reader->RecordCount(), 0);
    QVERIFY(reader->Eof() && reader->Bof());
    QCOMPARE(reader->RecNo(), 0);
    QCOMPARE(reader->GetInstance(), reader.get());
    QCOMPARE(Raised([&] { reader->GetInstance()->LoadFromFile(missing); }),
             QStringLiteral("ESpreadsheetException: Spreadsheet error: file \"%1\" not found").arg(missing));
}

// Builds in .xlsx form the table that the .xls fixture holds and expects both readers to agree on
// fields, rows and texts. The titles in row 2 are ordinary data, so the fields are still named by
// column letter.
void TestSpreadsheet::sameTableFromXlsAndXlsx()
{
    const QString xlsx =
        Write(FFolder.filePath(QStringLiteral("table.xlsx")), [](lxw_workbook* ABook, lxw_worksheet* ASheet) {
            lxw_format* date = workbook_add_format(ABook);
            format_set_num_format(date, "dd/mm/yyyy");
            lxw_format* stamp = workbook_add_format(ABook);
            format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
            worksheet_write_string(ASheet, 1, 1, "Código", nullptr);
            worksheet_write_string(ASheet, 1, 2, "Valor", nullptr);
            worksheet_write_string(ASheet, 1, 3, "Data", nullptr);
            worksheet_write_string(ASheet, 2, 1, "Peça α", nullptr);
            worksheet_write_number(ASheet, 2, 2, 12.5, nullptr);
            worksheet_write_number(ASheet, 2, 3, 45285, date);
            worksheet_write_string(ASheet, 4, 1, "  Última  ", nullptr);
            worksheet_write_number(ASheet, 4, 2, -3, nullptr);
            worksheet_write_number(ASheet, 4, 3, 45285.5, stamp);
        });
    const std::shared_ptr<ISpreadsheet> fromXls = TSpreadsheet::New(QStringLiteral(VW_XLS_FIXTURES_DIR "/table.xls"));
    const std::shared_ptr<ISpreadsheet> fromXlsx = TSpreadsheet::New(xlsx);
    QCOMPARE(fromXls->GetInstance()->FieldNames(), QStringList({"RowNum", "B", "C", "D"}));
    QCOMPARE(fromXlsx->GetInstance()->FieldNames(), fromXls->GetInstance()->FieldNames());
    // Rows 2 to 5, with the blank row 4 counted in both formats.
    QCOMPARE(fromXls->RecordCount(), 4);
    QCOMPARE(fromXlsx->RecordCount(), 4);
    // The cursors move in step but only the .xls reader ends the loop. The Eof check after it
    // proves that the other one has no rows left over.
    for (fromXls->First(), fromXlsx->First(); !fromXls->Eof(); fromXls->Next(), fromXlsx->Next()) {
        QCOMPARE(fromXlsx->RecNo(), fromXls->RecNo());
        for (const QString& column : {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            QCOMPARE(fromXlsx->GetValueAsString(column), fromXls->GetValueAsString(column));
    }
    QVERIFY(fromXlsx->Eof());
    // Row 5 was written at index 4 with blanks around the word, which are trimmed here too. Its
    // date cell 45285.5 is noon on 25/12/2023.
    QCOMPARE(fromXls->GetValueAsString(QStringLiteral("B"), 5), QStringLiteral("Última"));
    QCOMPARE(fromXls->GetValueAsDateTime(QStringLiteral("D"), 5), TDateTime(45285.5));
    QCOMPARE(fromXls->GetValueAsFloat(QStringLiteral("C"), 3), 12.5);
    QVERIFY(fromXls->IsEmptyValue(QStringLiteral("B"), 4));
}

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
