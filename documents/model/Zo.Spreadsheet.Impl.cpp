/*
 * Loads a worksheet of a workbook into memory and lets a caller walk its rows and read cells as
 * text, number, boolean or date. LoadFromFile fills the field names, the name lookup and the
 * sheet, then First sets the cursor. The typed getters go through Text, which resolves the column
 * with FieldOf and the row with RecordOf, and then convert what they get. Records count from 0
 * inside the table, while callers pass and receive sheet row numbers. The locale taken at load
 * serves both rendering and parsing, so the two agree.
 */
#include "Zo.Spreadsheet.Impl.h"

#include "Zo.Spreadsheet.Exceptions.h"
#include "Zo.Spreadsheet.Functions.h"
#include "Zo.Workbook.h"

#include <QFileInfo>

namespace {

QString FieldText(QString AText)
{
    AText = AText.trimmed();
    const int width = TSpreadsheetConsts::DefFieldSize();
    if (AText.size() > width) {
        AText.truncate(width);
        if (AText.back().isHighSurrogate())
            AText.chop(1); // never keep half a character
    }
    return AText;
}

// The date and time forms that a text may take under the locale: the rendered forms first, then the
// same without leading zeros and without seconds.
QStringList DateTimeFormats(const QLocale& ALocale)
{
    const QString date = TWorkbookText::DateFormat(ALocale);
    const QString time = TWorkbookText::TimeFormat(ALocale);
    QString shortTime = time;
    shortTime.remove(QStringLiteral(":ss"));
    QStringList formats;
    for (const QString& format : {date + u' ' + time, date + u' ' + shortTime, date, time, shortTime}) {
        formats << format;
        QString relaxed = format;
        // If the locale's date is dd/MM/yyyy, this adds d/M/yyyy, which takes 5/3/2024.
        relaxed.replace(QStringLiteral("dd"), QStringLiteral("d"))
            .replace(QStringLiteral("MM"), QStringLiteral("M"))
            .replace(QStringLiteral("HH"), QStringLiteral("H"))
            .replace(QStringLiteral("hh"), QStringLiteral("h"));
        formats << relaxed;
    }
    formats.removeDuplicates();
    return formats;
}

bool TextToDateTime(const QString& AText, const QLocale& ALocale, TDateTime& AResult)
{
    for (const QString& format : DateTimeFormats(ALocale)) {
        const bool hasDate = format.contains(u'y');
        // The test is case-sensitive: a small m means minutes, a capital M months.
        const bool hasTime = format.contains(u'm') && (format.contains(u'H') || format.contains(u'h'));
        if (hasDate && hasTime) {
            const QDateTime stamp = ALocale.toDateTime(AText, format);
            if (stamp.isValid()) {
                AResult = TDateTime::FromDateAndTime(stamp.date(), stamp.time());
                return true;
            }
        } else if (hasDate) {
            const QDate date = ALocale.toDate(AText, format);
            if (date.isValid()) {
                AResult = TDateTime::FromDateAndTime(date);
                return true;
            }
        } else {
            const QTime time = ALocale.toTime(AText, format);
            if (time.isValid()) {
                // A bare time becomes a fraction of a day: 06:00 is 21,600,000 ms, a quarter day.
                AResult = TDateTime(time.msecsSinceStartOfDay() / TDateTime::MSecsPerDay);
                return true;
            }
        }
    }
    return false;
}

} // namespace

TSpreadsheet::TSpreadsheet(const QString& AFileName)
{
    // A missing file is passed over here, though LoadFromFile raises for it; an existing file that
    // cannot be read still raises out of the constructor.
    if (!AFileName.isEmpty() && QFileInfo::exists(AFileName))
        LoadFromFile(AFileName);
}

void TSpreadsheet::Clear()
{
    FFieldNames.clear();
    FFields.clear();
    FSheet = TWorksheet();
    FCurrent = -1;
    FBof = true;
    FEof = true;
}

void TSpreadsheet::LoadFromFile(const QString& AFileName)
{
    // The old table goes first, so a failed load leaves the reader empty, not with its former
    // rows.
    Clear();
    FLocale = QLocale();
    if (!QFileInfo::exists(AFileName))
        throw ESpreadsheetException(QStringLiteral("Spreadsheet error: file \"%1\" not found").arg(AFileName));

    TWorksheet sheet;
    {
        TWorkbookReader reader(FLocale);
        if (!reader.ReadFile(AFileName, sheet))
            throw ESpreadsheetException(reader.Errors().join(u'\n'));
    }

    try {
        FFieldNames << TSpreadsheetConsts::DefRowNumFieldName();
        FFields.insert(TSpreadsheetConsts::DefRowNumFieldName().toUpper(), 0);
        for (int i = 0; i < sheet.ColumnCount(); ++i) {
            // Names follow the sheet, not the position: a used range starting at C gives C index 1
            // and D index 2, after RowNum at 0.
            const QString name = TSpreadSheetFunctions::NumberToColumnLetter(sheet.FirstColumn() + i);
            FFieldNames << name;
            FFields.insert(name, i + 1);
        }
        FSheet = std::move(sheet);
    } catch (const std::exception& AError) {
        Clear();
        throw ESpreadsheetException(QStringLiteral("Spreadsheet error: %1").arg(ExceptionMessage(AError)));
    }
    First();
}

void TSpreadsheet::First()
{
    FCurrent = FSheet.IsEmpty() ? -1 : 0;
    FBof = true;
    FEof = FSheet.IsEmpty();
}

void TSpreadsheet::Last()
{
    FCurrent = FSheet.IsEmpty() ? -1 : FSheet.RowCount() - 1;
    FBof = FSheet.IsEmpty();
    FEof = true;
}

void TSpreadsheet::Prior()
{
    // Stepping back onto the first row leaves Bof false; only a further Prior sets it, and the
    // cursor stays put.
    if (FCurrent > 0) {
        --FCurrent;
        FEof = false;
        FBof = false;
    } else {
        FBof = true;
    }
}

void TSpreadsheet::Next()
{
    // With two rows, the first Next reaches record 1 with Eof false and the second sets Eof
    // without moving, so a loop that runs until Eof sees the last row too.
    if (FCurrent >= 0 && FCurrent + 1 < FSheet.RowCount()) {
        ++FCurrent;
        FBof = false;
        FEof = false;
    } else {
        FEof = true;
    }
}

int TSpreadsheet::RecNo() const { return FCurrent >= 0 ? FSheet.FirstRow() + FCurrent : 0; }

int TSpreadsheet::RecordOf(int ARow) const
{
    if (ARow == TSpreadsheetConsts::InvalidRowNo())
        return FCurrent;
    // The rows of the used range are consecutive.
    if (FSheet.IsEmpty() || ARow < FSheet.FirstRow() || ARow > FSheet.LastRow())
        return -1;
    return ARow - FSheet.FirstRow();
}

int TSpreadsheet::FieldOf(const QString& AColumn) const
{
    const auto found = FFields.constFind(AColumn.toUpper());
    if (found == FFields.cend())
        throw ESpreadsheetException(QStringLiteral("Field '%1' not found").arg(AColumn));
    return *found;
}

QString TSpreadsheet::Text(const QString& AColumn, int ARow, bool& AFound) const
{
    // The column is resolved before the row, so an unknown name raises even for a row outside the
    // table. With no table loaded, RowNum raises as well.
    const int field = FieldOf(AColumn);
    const int record = RecordOf(ARow);
    AFound = record >= 0;
    if (!AFound)
        return {};
    if (field == 0)
        return QString::number(FSheet.FirstRow() + record);
    // Field 0 is RowNum, so field 1 is the range's first column.
    return FieldText(FSheet.Text(FSheet.FirstRow() + record, FSheet.FirstColumn() + field - 1));
}

QVariant TSpreadsheet::GetValue(const QString& AColumn, int ARow) const
{
    bool found = false;
    const QString text = Text(AColumn, ARow, found);
    if (FieldOf(AColumn) == 0)
        return found ? text.toInt() : 0;
    return text;
}

QString TSpreadsheet::GetValueAsString(const QString& AColumn, int ARow) const
{
    bool found = false;
    return Text(AColumn, ARow, found);
}

int TSpreadsheet::GetValueAsInteger(const QString& AColumn, int ARow) const
{
    bool found = false;
    bool ok = false;
    // QString's toInt ignores the locale: a grouped number or one beyond int range fails and gives
    // 0.
    const int value = Text(AColumn, ARow, found).toInt(&ok);
    return ok ? value : 0;
}

double TSpreadsheet::GetValueAsFloat(const QString& AColumn, int ARow) const
{
    bool found = false;
    const QString text = Text(AColumn, ARow, found);
    // A row outside the table gives 0, but a blank cell inside it fails the conversion below and
    // raises.
    if (!found)
        return 0.0;
    QLocale locale(FLocale);
    // With a dot as group separator, 1.234 is refused instead of being read as 1234.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // RecordOf turns the current-row marker into a record, so the error carries a real sheet row.
    if (!ok)
        throw ESpreadsheetConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text),
                                       AColumn.toUpper(), FSheet.FirstRow() + RecordOf(ARow));
    return value;
}

bool TSpreadsheet::GetValueAsBoolean(const QString& AColumn, int ARow) const
{
    bool found = false;
    const QString text = Text(AColumn, ARow, found);
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'T' || first == u't' || first == u'Y' || first == u'y';
}

TDateTime TSpreadsheet::DateTimeOf(const QString& AColumn, int ARow) const
{
    bool found = false;
    const QString text = Text(AColumn, ARow, found);
    if (!found)
        return TDateTime();
    TDateTime result;
    if (!TextToDateTime(text, FLocale, result))
        throw ESpreadsheetConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text), AColumn.toUpper(),
                                       FSheet.FirstRow() + RecordOf(ARow));
    return result;
}

TDate TSpreadsheet::GetValueAsDate(const QString& AColumn, int ARow) const
{
    // The whole text is parsed and the time then dropped, so a cell with a date and time, or just
    // a time, is accepted.
    return TDate(DateTimeOf(AColumn, ARow).DateOnly().Value());
}

TTime TSpreadsheet::GetValueAsTime(const QString& AColumn, int ARow) const
{
    return TTime(DateTimeOf(AColumn, ARow).TimeOnly().Value());
}

TDateTime TSpreadsheet::GetValueAsDateTime(const QString& AColumn, int ARow) const { return DateTimeOf(AColumn, ARow); }

bool TSpreadsheet::IsEmptyValue(const QString& AColumn, int ARow) const
{
    bool found = false;
    return Text(AColumn, ARow, found).trimmed().isEmpty();
}
