/*
 * Keeps rows in memory and presents them through a cursor, an edit buffer, filters, sort orders
 * and nested master-detail datasets. Row sets own the rows, and those of a nested dataset hang
 * under the rows of its master; a view is a list of plain pointers into them, marked dirty by
 * changes and rebuilt when next read. A field write is converted and put in the buffer, which Post
 * moves into the row and Cancel drops. Code that frees rows must also take them out of the views;
 * freeing them advances a counter that tells separate cursors they are out of date.
 */
#include "Zo.DataSet.h"
#include "Zo.DataSet.Format.h"

#include <QCollator>
#include <QHash>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>

// ---------------------------------------------------------------------------------------------------------
// Storage: a row set is an ordered list of rows; each row owns one row set per nested-dataset field.

namespace {
// A record raises the counter before taking its value, so ids start at 1 and 0 is free to mean no
// row in FCurrentId and in bookmarks. All datasets share the counter, so a master row and a detail
// row have different ids; only a clone has the id of another record.
quint64 GNextRecordId = 0;

// Marks a row removal in progress for its scope (also when a listener throws).
class TRowRemovalMark
{
public:
    // The earlier value is kept instead of assuming false, so a mark set within another one leaves
    // the outer removal still marked when it ends. FPrevious reads it in the initialiser list,
    // before the body sets the mark.
    explicit TRowRemovalMark(bool& AMark) : FMark(AMark), FPrevious(AMark) { FMark = true; }
    ~TRowRemovalMark() { FMark = FPrevious; }
    TRowRemovalMark(const TRowRemovalMark&) = delete;
    TRowRemovalMark& operator=(const TRowRemovalMark&) = delete;

private:
    bool& FMark;
    bool FPrevious;
};
} // namespace

// The rows of a row set in order: one block with room kept in front of the first row. Insert puts each
// new row before the current one, so rows loaded that way all go in at the front, where a plain vector
// would move every row; rows loaded one after the other go in at the end. A row set of a few detail rows
// costs one small block (a deque starts with a block of 64 places and its map).
template <class TRecord>
class TRowListOf
{
public:
    using TItem = std::unique_ptr<TRecord>;
    using iterator = TItem*;
    using const_iterator = const TItem*;

    // The block also counts the empty places in front, so the rows are what remains after FFront:
    // 8 places with FFront 5 hold 3 rows. Indexes and iterators of this class start at the first
    // row, not at the first place.
    std::size_t size() const { return FItems.size() - FFront; }
    bool empty() const { return size() == 0; }
    TItem& operator[](std::size_t AIndex) { return FItems[FFront + AIndex]; }
    const TItem& operator[](std::size_t AIndex) const { return FItems[FFront + AIndex]; }
    iterator begin() { return FItems.data() + FFront; }
    iterator end() { return FItems.data() + FItems.size(); }
    const_iterator begin() const { return FItems.data() + FFront; }
    const_iterator end() const { return FItems.data() + FItems.size(); }

    void push_back(TItem&& AItem)
    {
        // Four places at once spare a set of up to four rows any further allocation.
        if (FItems.capacity() == 0)
            FItems.reserve(4);
        BeforeGrowing();
        FItems.push_back(std::move(AItem));
    }

    // Shifts the rows on the shorter side of the position. Both ways can move the rows to another
    // block, so iterators taken before the call must not be used after it; the returned one is
    // taken from the block as it is at the end.
    iterator insert(const_iterator APosition, TItem&& AItem)
    {
        // The position becomes an index first, because the steps below may swap or compact the
        // block and leave APosition pointing at old places.
        const auto index = static_cast<std::size_t>(APosition - begin());
        const std::size_t count = size();
        if (index == count) {
            push_back(std::move(AItem));
            return begin() + index;
        }
        if (index <= count / 2) {
            if (FFront == 0) {
                // Room in front for as many rows as there are: the rows move once per doubling.
                const std::size_t room = std::max<std::size_t>(count, 4);
                // With 4 rows in a block of 4 and an insert at index 0, room is 4: the new block
                // has 8 places, 4 empty ones and then the 4 rows. FFront becomes 4, then 3 for the
                // new row, and three more inserts at the front need no new block.
                std::vector<TItem> grown;
                grown.reserve(room + FItems.capacity());
                grown.resize(room);
                for (TItem& item : FItems)
                    grown.push_back(std::move(item));
                FItems.swap(grown);
                FFront = room;
            }
            --FFront;
            TItem* first = FItems.data() + FFront;
            // The rows before the position move one place towards the front, which opens the gap.
            // With a, b, c, d and index 2, a and b move and the new row goes between b and c; c
            // and d stay where they are.
            std::move(first + 1, first + 1 + index, first);
            first[index] = std::move(AItem);
            return begin() + index;
        }
        BeforeGrowing();
        FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(FFront + index), std::move(AItem));
        return begin() + index;
    }

    iterator erase(const_iterator APosition) { return erase(APosition, APosition + 1); }

    iterator erase(const_iterator AFirst, const_iterator ALast)
    {
        // Only the shorter side moves, as in insert. Erasing destroys the records, so their plain
        // pointers in any view must already be gone or be dropped before the next read.
        const auto index = static_cast<std::size_t>(AFirst - begin());
        const auto removed = static_cast<std::size_t>(ALast - AFirst);
        if (removed == 0)
            return begin() + index;
        if (index < size() - index - removed) {
            // Fewer rows before than after: those before move up, their places stay as room in front.
            TItem* first = FItems.data() + FFront;
            // Taking b out of a, b, c, d, e moves a one place up over b, which frees b, and leaves
            // one more empty place in front. The loop below also frees removed rows that no moved
            // row has covered, such as the whole range when it starts at the first row.
            std::move_backward(first, first + index, first + index + removed);
            for (std::size_t i = 0; i < removed; ++i)
                first[i].reset();
            FFront += removed;
            return begin() + index;
        }
        const auto from = FItems.begin() + static_cast<std::ptrdiff_t>(FFront + index);
        FItems.erase(from, from + static_cast<std::ptrdiff_t>(removed));
        return begin() + index;
    }

    void clear()
    {
        // FFront has to go back to 0 together with the places, or size() would subtract room that
        // no longer exists.
        FItems.clear();
        FFront = 0;
    }

private:
    // A full block with more room in front than rows (rows taken from the front, others added at the end)
    // gives the room back before it grows.
    void BeforeGrowing()
    {
        if (FItems.size() < FItems.capacity() || FFront == 0 || FFront < size())
            return;
        // FFront is at least the number of rows here, so the source and target places do not
        // overlap. The resize must come before FFront is set to 0, because size() still subtracts
        // it: 8 places with FFront 5 shrink to the 3 rows, and 5 reserved places are left at the
        // end.
        std::move(FItems.begin() + static_cast<std::ptrdiff_t>(FFront), FItems.end(), FItems.begin());
        FItems.resize(size());
        FFront = 0;
    }

    std::vector<TItem> FItems; // the places before FFront are empty
    std::size_t FFront = 0;
};

using TRowList = TRowListOf<TDataRecord>;

// The order of Rows is the physical order. Sorting and filtering work on lists of pointers and
// leave it alone, and rows with equal sort keys are shown in this order.
struct TRowSet
{
    TRowList Rows;
    std::unique_ptr<TRowSet> Clone() const;
    // AHint is where the row probably is (its place in the view, the same when nothing hides or orders
    // rows); otherwise rows are mostly added and looked for at the end.
    int IndexOf(const TDataRecord* ARecord, int AHint = -1) const
    {
        // The hint is verified, so a wrong one costs only the search. With rows a, x, b where x is
        // deleted and hidden, b has index 1 in the view: the hint finds x, and the search from the
        // end gives 2.
        if (AHint >= 0 && static_cast<std::size_t>(AHint) < Rows.size()
            && Rows[static_cast<std::size_t>(AHint)].get() == ARecord)
            return AHint;
        for (std::size_t i = Rows.size(); i > 0; --i)
            if (Rows[i - 1].get() == ARecord)
                return static_cast<int>(i - 1);
        return -1;
    }
};

// One row. Values is what was last posted; while the row is edited its new values are in the
// dataset's buffer. Original is filled only while HasOriginal is true, with the values from before
// the first logged change. Details is indexed by the slot of the nested field and may be too short
// or hold null until that set is needed. Calc is a cache, valid while CalcGen equals the dataset's
// calculation generation.
struct TDataRecord
{
    quint64 Id = ++GNextRecordId;
    std::vector<QVariant> Values;
    std::vector<QVariant> Original;
    bool HasOriginal = false;
    TUpdateStatus Status = usUnmodified;
    bool Pending = false; // inserted, not posted yet
    std::vector<std::unique_ptr<TRowSet>> Details;
    std::vector<QVariant> Calc;
    quint64 CalcGen = 0;
    // The store this row belongs to (its outermost dataset's): freeing the row moves it on.
    std::shared_ptr<quint64> Generation;

    TDataRecord() = default;
    TDataRecord(const TDataRecord&) = delete;
    ~TDataRecord()
    {
        // A cursor holds plain pointers and compares this counter before using them, so each freed
        // row must count. The test covers a record that has not been given its counter yet.
        if (Generation)
            ++*Generation;
    }

    std::unique_ptr<TDataRecord> Clone() const
    {
        // The copy takes over the id, so bookmarks and the current row are found again after
        // Cancel puts a snapshot back. It shares the counter, so dropping a snapshot advances that
        // too. Calc and CalcGen are not copied: the copy computes its calculated fields when they
        // are read.
        auto copy = std::make_unique<TDataRecord>();
        copy->Id = Id;
        copy->Values = Values;
        copy->Original = Original;
        copy->HasOriginal = HasOriginal;
        copy->Status = Status;
        copy->Pending = Pending;
        copy->Generation = Generation;
        for (const auto& detail : Details)
            copy->Details.push_back(detail ? detail->Clone() : nullptr);
        return copy;
    }
};

std::unique_ptr<TRowSet> TRowSet::Clone() const
{
    auto copy = std::make_unique<TRowSet>();
    for (const auto& row : Rows)
        copy->Rows.push_back(row->Clone());
    return copy;
}

namespace {

QString Fmt(const char* AFormat, const QString& A1) { return QString::fromUtf8(AFormat).arg(A1); }

// The locale is fixed rather than taken from the system, so numbers and text order do not depend
// on the settings of the machine.
const QLocale& UserLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// One collator serves direct comparison and sort keys. It ignores case, so code that needs a
// definite order for 'Ana' and 'ana' has to break the tie itself, as CompareValues does.
QCollator& TextCollator()
{
    static QCollator collator = [] {
        QCollator c(UserLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

enum TStorage { stNone, stText, stInt, stLarge, stFloat, stBool, stDate, stTime, stDateTime, stBytes };

// Conversion, comparison, sorting and formatting all choose their way by this group rather than by
// the field type. A type without a case here gets stNone, and AddFieldDef then refuses it.
// ftDataSet has no storage either, because its rows are kept in Details.
TStorage StorageOf(TFieldType AType)
{
    switch (AType) {
    case ftString:
    case ftWideString:
    case ftMemo:
        return stText;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return stInt;
    case ftLargeint:
        return stLarge;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return stFloat;
    case ftBoolean:
        return stBool;
    case ftDate:
        return stDate;
    case ftTime:
        return stTime;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return stDateTime;
    case ftBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftOraClob:
    case ftStream:
        return stBytes;
    case ftUnknown:
    case ftDataSet:
        break;
    }
    return stNone;
}

// Day count of any date/time value in a variant; false when it holds none.
bool VariantDays(const QVariant& AValue, double& ADays)
{
    // The date and time types all come down to one number, so values of different types can be
    // compared or put in each other's fields. ADays is written only on success; a caller must not
    // read it after false unless it gave it a value before.
    const int type = AValue.metaType().id();
    if (type == qMetaTypeId<TDateTime>()) {
        ADays = AValue.value<TDateTime>().Value();
        return true;
    }
    if (type == qMetaTypeId<TDate>()) {
        ADays = AValue.value<TDate>().Value();
        return true;
    }
    if (type == qMetaTypeId<TTime>()) {
        ADays = AValue.value<TTime>().Value();
        return true;
    }
    if (type == QMetaType::QDateTime) {
        ADays = TDateTime::FromQDateTime(AValue.toDateTime()).Value();
        return true;
    }
    if (type == QMetaType::QDate) {
        ADays = TDateTime::FromDateAndTime(AValue.toDate()).Value();
        return true;
    }
    if (type == QMetaType::QTime) {
        ADays = TTime::FromQTime(AValue.toTime()).Value();
        return true;
    }
    return false;
}

bool IsNumberType(int AType)
{
    switch (AType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The text a QString variant holds, without a conversion; null for any other type.
const QString* HeldText(const QVariant& AValue)
{
    // The pointer leads into the variant itself and is good only while AValue lives and is not
    // changed.
    return AValue.metaType().id() == QMetaType::QString ? static_cast<const QString*>(AValue.constData()) : nullptr;
}

QString VariantText(const QVariant& AValue)
{
    if (const QString* text = HeldText(AValue))
        return *text;
    double days;
    if (VariantDays(AValue, days)) {
        const int type = AValue.metaType().id();
        if (type == qMetaTypeId<TDate>())
            return TDate(days).ToText();
        if (type == qMetaTypeId<TTime>())
            return TTime(days).ToText();
        return TDateTime(days).ToIsoText();
    }
    if (AValue.metaType().id() == QMetaType::Bool)
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives '0.3', where seventeen
    // would give '0.30000000000000004'.
    if (AValue.metaType().id() == QMetaType::Double || AValue.metaType().id() == QMetaType::Float)
        return QString::number(AValue.toDouble(), 'g', 15);
    return AValue.toString();
}

// A number in the C form written with ASCII digits ("-12.5", "1e-3"), read without building a byte copy;
// false for anything else, which then takes the general way.
bool ParsePlainFloat(QStringView AText, double& AResult)
{
    char buffer[64];
    const qsizetype size = AText.size();
    // At most 63 characters are read here. Longer text, and text with another character such as a
    // comma, a space or a letter other than e, is left to the slower conversion.
    if (size == 0 || size >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = AText[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
        buffer[i] = static_cast<char>(c);
    }
    const char* begin = buffer;
    const char* end = buffer + size;
    // from_chars reads no leading plus; QString::toDouble does, before a digit or a point.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return false;
    }
    // The whole text has to be used up: '1.5.2' stops at the second point and gives false. AResult
    // may have been written by then, so it counts only when the function returns true.
    const auto [last, error] = std::from_chars(begin, end, AResult);
    return error == std::errc() && last == end;
}

// The comma decides how points are read. '1.234,56' has one and goes through the user's locale,
// giving 1234.56; '1.234' has none and is read in the C form, giving 1.234 and not 1234. An
// infinite or undefined result counts as a failure.
bool ParseFloatText(const QString& AText, double& AResult)
{
    const QString text = AText.trimmed();
    if (ParsePlainFloat(text, AResult))
        return std::isfinite(AResult);
    bool ok = false;
    if (text.contains(QLatin1Char(',')))
        AResult = UserLocale().toDouble(text, &ok);
    else
        AResult = text.toDouble(&ok);
    return ok && std::isfinite(AResult);
}

bool ParseBoolText(const QString& AText, bool& AResult)
{
    const QString text = AText.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
        || text.compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0)
    {
        AResult = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")
        || text.compare(QLatin1String("não"), Qt::CaseInsensitive) == 0)
    {
        AResult = false;
        return true;
    }
    return false;
}

// "dd/MM/yyyy[ hh:mm[:ss]]", "hh:mm[:ss]" or ISO 8601.
bool ParseDateText(const QString& AText, double& ADays)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    // Each format must match the whole text, so they are tried one by one. '5/3/2024' fails the
    // formats with two-digit days and months and is then read by the last one as day 5 of month 3.
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDateTime value = QDateTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid()) {
            ADays = TDateTime::FromQDateTime(value).Value();
            return true;
        }
    }
    for (const char* format : {"HH:mm:ss", "HH:mm", "H:mm"}) {
        const QTime value = QTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid()) {
            ADays = TTime::FromQTime(value).Value();
            return true;
        }
    }
    TDateTime value;
    if (TDateTime::TryFromIsoText(text, value)) {
        ADays = value.Value();
        return true;
    }
    return false;
}

// Null equals only null. Dates compare by day count whatever their types, other values of the same
// type directly, and the rest by text, so the integer 5 equals the text '5'. Post uses this to see
// whether a field really changed, and FindRow to match a value.
bool SameValue(const QVariant& A, const QVariant& B)
{
    if (A.isValid() != B.isValid())
        return false;
    if (!A.isValid())
        return true;
    double da, db;
    if (VariantDays(A, da) && VariantDays(B, db))
        return da == db;
    if (A.metaType() == B.metaType())
        return A == B;
    return VariantText(A) == VariantText(B);
}

// An integer variant read without the general conversion where it holds an int or a qint64.
qint64 HeldInteger(const QVariant& AValue)
{
    const int type = AValue.metaType().id();
    if (type == QMetaType::Int)
        return *static_cast<const int*>(AValue.constData());
    if (type == QMetaType::LongLong)
        return *static_cast<const qint64*>(AValue.constData());
    return AValue.toLongLong();
}

// Gives a negative, zero or positive number. Null equals null and comes before any value, the same
// place that SortRows gives it.
int CompareValues(TStorage AStorage, const QVariant& A, const QVariant& B)
{
    if (!A.isValid() || !B.isValid())
        return A.isValid() ? 1 : (B.isValid() ? -1 : 0);
    switch (AStorage) {
    case stText: {
        // The collator gives 0 for 'Ana' and 'ana'; the comparison by code units then puts 'Ana'
        // first. The result is 0 only for identical texts.
        const int result = TextCollator().compare(A.toString(), B.toString());
        return result != 0 ? result : A.toString().compare(B.toString());
    }
    case stInt:
    case stLarge:
    case stBool: {
        const qint64 a = HeldInteger(A), b = HeldInteger(B);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case stBytes: {
        const QByteArray a = A.toByteArray(), b = B.toByteArray();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    default: {
        double a = 0, b = 0;
        if (!VariantDays(A, a))
            a = A.toDouble();
        if (!VariantDays(B, b))
            b = B.toDouble();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------------------
// TField

TField::TField(TDataSet* ADataSet, int AIndex, const TFieldDef& ADef) : FDataSet(ADataSet), FIndex(AIndex), FDef(ADef)
{}

bool TField::IsTextType(TFieldType AType) { return StorageOf(AType) == stText; }
bool TField::IsBlobType(TFieldType AType) { return StorageOf(AType) == stBytes; }

QString TField::CutToWidth(const QString& AText, int ASize)
{
    // The length in UTF-16 units is never smaller than the number of code points, so a text within
    // ASize units needs no counting. A size of 0 or less means no limit.
    if (ASize <= 0 || AText.size() <= ASize)
        return AText;
    qsizetype units = 0;
    int points = 0;
    // ASize counts code points, and a surrogate pair is one of them. For 'a', a pair and 'b' with
    // ASize 2 the loop takes 1 and then 2 units and returns the first 3, so a pair is never split.
    // A lone surrogate counts as one point.
    while (units < AText.size() && points < ASize) {
        if (AText.at(units).isHighSurrogate() && units + 1 < AText.size() && AText.at(units + 1).isLowSurrogate())
            units += 2;
        else
            units += 1;
        ++points;
    }
    return AText.left(units);
}

namespace {
// What a field's storage holds, as Convert gives it and the typed setters store it.

// The range of an integer field's storage.
bool IntegerFits(TFieldType AType, qint64 AValue)
{
    // ftSmallint and ftWord are stored as int like ftInteger but keep their narrower ranges: 40000
    // fits a ftWord and not a ftSmallint. The large type takes every qint64.
    if (StorageOf(AType) == stLarge)
        return true;
    if (AType == ftSmallint)
        return AValue >= -32768 && AValue <= 32767;
    if (AType == ftWord)
        return AValue >= 0 && AValue <= 65535;
    return AValue >= std::numeric_limits<int>::min() && AValue <= std::numeric_limits<int>::max();
}

bool IsIntegerStorage(TFieldType AType)
{
    const TStorage storage = StorageOf(AType);
    return storage == stInt || storage == stLarge;
}

// An integer within its field's range.
QVariant IntegerVariant(TFieldType AType, qint64 AValue)
{
    // The value must have passed IntegerFits, because the cast to int would silently change a
    // larger one.
    return StorageOf(AType) == stLarge ? QVariant::fromValue<qint64>(AValue) : QVariant(static_cast<int>(AValue));
}

// A finite number (a currency keeps four decimals).
QVariant FloatVariant(TFieldType AType, double AValue)
{
    // A currency of 1.23456 becomes 12345.6, is rounded to 12346 and kept as 1.2346. Halves are
    // rounded away from zero.
    return QVariant(AType == ftCurrency ? std::round(AValue * 10000.0) / 10000.0 : AValue);
}

// NaN and infinity fail at the first test. The bound itself is allowed, and it holds for negative
// day counts too.
bool DaysFit(double ADays) { return std::isfinite(ADays) && std::fabs(ADays) <= 2958466.0; }

// Days that fit, as a date, a time or a date and time.
QVariant DaysVariant(TStorage AStorage, double ADays)
{
    // A date field drops the time of day and a time field drops the day, so two values of the same
    // date are equal whatever time they were given with.
    if (AStorage == stDate)
        return QVariant::fromValue(TDate(TDateTime(ADays).DateOnly().Value()));
    if (AStorage == stTime)
        return QVariant::fromValue(TTime(TDateTime(ADays).TimeOnly().Value()));
    return QVariant::fromValue(TDateTime(ADays));
}
} // namespace

// Turns a value of any accepted type into the variant type that the field's storage keeps, which
// comparison and the typed getters build on. Null stays null. Empty text becomes null except in a
// blob field, and in number, boolean and date fields so does text of spaces only. A value the
// field cannot take raises, before the caller has stored anything.
QVariant TField::Convert(TFieldType AType, const QVariant& AValue, const QString& AFieldName)
{
    if (!AValue.isValid())
        return QVariant();
    const int type = AValue.metaType().id();
    const TStorage storage = StorageOf(AType);
    const auto fail = [&](const char* AKind) -> QVariant {
        throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                 .arg(VariantText(AValue), QString::fromLatin1(AKind), AFieldName));
    };
    switch (storage) {
    case stNone:
        throw EDatabaseError(QStringLiteral("Field '%1' cannot hold a value").arg(AFieldName));
    case stText: {
        // Text is passed on with its spaces. Only the empty text turns into null, so an empty and
        // a null text cannot be told apart afterwards.
        if (const QString* held = HeldText(AValue))
            return held->isEmpty() ? QVariant() : AValue;
        const QString text = VariantText(AValue);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case stInt:
    case stLarge: {
        qint64 value = 0;
        if (type == QMetaType::QString || type == QMetaType::QByteArray) {
            const QString* held = HeldText(AValue);
            const QString text = held ? held->trimmed() : AValue.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            bool ok = false;
            // The whole text must be an integer: '12' passes, while '12.5' and '1.000' raise
            // instead of being cut.
            value = text.toLongLong(&ok);
            if (!ok)
                return fail("integer");
        } else if (type == QMetaType::Int) {
            value = *static_cast<const int*>(AValue.constData());
        } else if (type == QMetaType::LongLong) {
            value = *static_cast<const qint64*>(AValue.constData());
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = AValue.toDouble();
            // 9.2e18 lies a little below the largest qint64, about 9.223e18, so llround always
            // gets a value it can return. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                return fail("integer");
            value = std::llround(d);
        } else if (type == QMetaType::Bool) {
            value = AValue.toBool() ? 1 : 0;
        } else if (IsNumberType(type)) {
            value = AValue.toLongLong();
        } else {
            return fail("integer");
        }
        if (!IntegerFits(AType, value))
            throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(value).arg(AFieldName));
        return IntegerVariant(AType, value);
    }
    case stFloat: {
        double value = 0;
        double days;
        if (type == QMetaType::Double) {
            value = *static_cast<const double*>(AValue.constData());
        } else if (const QString* held = HeldText(AValue)) {
            if (held->trimmed().isEmpty())
                return QVariant();
            if (!ParseFloatText(*held, value))
                return fail("floating point");
        } else if (VariantDays(AValue, days)) {
            value = days;
        } else if (IsNumberType(type) || type == QMetaType::Bool) {
            value = AValue.toDouble();
        } else {
            return fail("floating point");
        }
        if (!std::isfinite(value))
            return fail("floating point");
        return FloatVariant(AType, value);
    }
    case stBool: {
        if (type == QMetaType::Bool)
            return QVariant(AValue.toBool());
        if (type == QMetaType::QString) {
            if (AValue.toString().trimmed().isEmpty())
                return QVariant();
            bool value;
            if (!ParseBoolText(AValue.toString(), value))
                return fail("boolean");
            return QVariant(value);
        }
        if (IsNumberType(type))
            return QVariant(AValue.toDouble() != 0.0);
        return fail("boolean");
    }
    case stDate:
    case stTime:
    case stDateTime: {
        double days = 0;
        if (type == QMetaType::QString) {
            if (AValue.toString().trimmed().isEmpty())
                return QVariant();
            if (!ParseDateText(AValue.toString(), days))
                return fail("date and time");
        } else if (!VariantDays(AValue, days)) {
            // A plain number is taken as a day count, the same scale on which AsFloat returns a
            // date, so a date can pass through a number field and come back.
            if (!IsNumberType(type))
                return fail("date and time");
            days = AValue.toDouble();
        }
        if (!DaysFit(days))
            return fail("date and time");
        return DaysVariant(storage, days);
    }
    case stBytes: {
        if (type == QMetaType::QByteArray)
            return AValue;
        // Text is kept as UTF-8, and AsString decodes it the same way. Numbers, booleans and dates
        // are refused.
        if (type == QMetaType::QString)
            return QVariant(AValue.toString().toUtf8());
        return fail("blob");
    }
    }
    return QVariant();
}

QVariant TField::Value() const
{
    // A closed dataset and a nested field read as null instead of raising, so the typed getters
    // give their zero or empty value for them.
    if (!FDataSet->Active() || FDef.DataType == ftDataSet)
        return QVariant();
    return FDataSet->ActiveValue(FIndex);
}

void TField::SetValue(const QVariant& AValue) { FDataSet->WriteValue(*this, AValue); }

// Null is valid in every storage, so this can skip Convert. WriteConverted still checks that the
// field may be written, and expects anything other than null to be in the storage's own type
// already.
void TField::Clear() { FDataSet->WriteConverted(*this, QVariant()); }

// Each typed setter below gives the value Convert would give for the same value in a variant, where the
// field's storage takes that value as it is; every other case goes through SetValue.

void TField::SetAsString(const QString& AValue)
{
    if (StorageOf(FDef.DataType) != stText) {
        SetValue(AValue);
        return;
    }
    FDataSet->WriteConverted(*this, AValue.isEmpty() ? QVariant() : QVariant(AValue));
}

void TField::SetAsInteger(int AValue)
{
    // A value outside the field's range is sent to SetValue as well, where Convert raises the
    // range error; it must not reach IntegerVariant.
    if (!IsIntegerStorage(FDef.DataType) || !IntegerFits(FDef.DataType, AValue)) {
        SetValue(AValue);
        return;
    }
    FDataSet->WriteConverted(*this, IntegerVariant(FDef.DataType, AValue));
}

void TField::SetAsLargeInt(qint64 AValue)
{
    if (!IsIntegerStorage(FDef.DataType) || !IntegerFits(FDef.DataType, AValue)) {
        SetValue(AValue);
        return;
    }
    FDataSet->WriteConverted(*this, IntegerVariant(FDef.DataType, AValue));
}

void TField::SetAsFloat(double AValue)
{
    // NaN or infinity in a float field goes to SetValue, which raises. A field of another storage
    // gets the general conversion, such as a day count into a date field.
    if (StorageOf(FDef.DataType) != stFloat || !std::isfinite(AValue)) {
        SetValue(AValue);
        return;
    }
    FDataSet->WriteConverted(*this, FloatVariant(FDef.DataType, AValue));
}

void TField::SetAsBoolean(bool AValue)
{
    if (StorageOf(FDef.DataType) != stBool) {
        SetValue(AValue);
        return;
    }
    FDataSet->WriteConverted(*this, QVariant(AValue));
}

void TField::SetAsDateTime(TDateTime AValue)
{
    const TStorage storage = StorageOf(FDef.DataType);
    if ((storage != stDateTime && storage != stDate && storage != stTime) || !DaysFit(AValue.Value())) {
        SetValue(QVariant::fromValue(AValue));
        return;
    }
    FDataSet->WriteConverted(*this, DaysVariant(storage, AValue.Value()));
}

QVariant TField::OldValue() const
{
    // Post is the first to change Values, so during an edit this gives the last posted value while
    // Value() gives the buffer. It is not the value from before the logged changes, which is kept
    // in Original. A row not posted yet and a calculated field have no old value.
    TDataRecord* record = FDataSet->CurrentRecord();
    if (!record || record->Pending || IsCalculated())
        return QVariant();
    const auto index = static_cast<std::size_t>(FIndex);
    return index < record->Values.size() ? record->Values[index] : QVariant();
}

// Gives a plain form that ignores DisplayFormat and OnGetText; Text and DisplayText give the form
// for the user. AsLargeInt and AsBoolean convert through this text when the storage has no number
// of its own. Null gives an empty string.
QString TField::AsString() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return QString();
    switch (StorageOf(FDef.DataType)) {
    case stDate:
        return value.value<TDate>().ToText();
    case stTime:
        return value.value<TTime>().ToText();
    case stDateTime: {
        const TDateTime dt = value.value<TDateTime>();
        return dt.DatePart().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
               + dt.TimePart().toString(QStringLiteral("HH:mm:ss"));
    }
    case stBytes:
        return QString::fromUtf8(value.toByteArray());
    default:
        return VariantText(value);
    }
}

int TField::AsInteger() const
{
    // Reading through the 64-bit getter lets a value too large for int raise instead of wrapping
    // round.
    const qint64 value = AsLargeInt();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(value).arg(FDef.Name));
    return static_cast<int>(value);
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    switch (StorageOf(FDef.DataType)) {
    case stInt:
    case stLarge:
    case stBool:
        if (value.metaType().id() == QMetaType::Int)
            return *static_cast<const int*>(value.constData());
        if (value.metaType().id() == QMetaType::LongLong)
            return *static_cast<const qint64*>(value.constData());
        return value.toLongLong();
    case stFloat:
        return std::llround(value.toDouble());
    default:
        // Other storages are read by way of their text: ' 42 ' in a text field gives 42, and 'abc'
        // raises.
        return Convert(ftLargeint, AsString(), FDef.Name).toLongLong();
    }
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0.0;
    double days;
    if (VariantDays(value, days))
        return days;
    switch (StorageOf(FDef.DataType)) {
    case stInt:
    case stLarge:
    case stFloat:
    case stBool:
        return value.toDouble();
    default:
        return Convert(ftFloat, value.toString(), FDef.Name).toDouble();
    }
}

bool TField::AsBoolean() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return false;
    switch (StorageOf(FDef.DataType)) {
    case stBool:
        return value.toBool();
    case stInt:
    case stLarge:
    case stFloat:
        return value.toDouble() != 0.0;
    default:
        return Convert(ftBoolean, AsString(), FDef.Name).toBool();
    }
}

TDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return TDateTime();
    double days;
    if (VariantDays(value, days))
        return TDateTime(days);
    // Only values that are no date arrive here: a text is parsed, a number is taken as a day
    // count, and anything else raises.
    return Convert(ftDateTime, value, FDef.Name).value<TDateTime>();
}

QByteArray TField::AsBytes() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return QByteArray();
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return AsString().toUtf8();
}

void TField::LoadFromStream(QIODevice& AStream)
{
    // An empty stream clears the field, so a blob loaded from it reads as null rather than as an
    // empty array.
    const QByteArray data = AStream.readAll();
    SetValue(data.isEmpty() ? QVariant() : QVariant(data));
}

void TField::SaveToStream(QIODevice& AStream) const
{
    // A null or empty value writes nothing and is no error. When a write comes up short, this
    // raises, but the bytes already taken stay in the stream.
    const QByteArray data = AsBytes();
    if (!data.isEmpty() && AStream.write(data) != data.size())
        throw EDatabaseError(QStringLiteral("Could not write the content of field '%1'").arg(FDef.Name));
}

QString TField::FormatValue(const QVariant& AValue, bool ADisplay) const
{
    if (!AValue.isValid())
        return QString();
    const QLocale& locale = UserLocale();
    switch (StorageOf(FDef.DataType)) {
    case stText:
        return AValue.toString();
    case stInt:
    case stLarge:
        if (ADisplay && !FDef.DisplayFormat.isEmpty())
            return ZoFormat::FormatFloat(FDef.DisplayFormat, AValue.toDouble());
        return QString::number(AValue.toLongLong());
    case stFloat:
        if (ADisplay && !FDef.DisplayFormat.isEmpty())
            return ZoFormat::FormatFloat(FDef.DisplayFormat, AValue.toDouble());
        if (ADisplay && FDef.DataType == ftCurrency)
            return ZoFormat::FormatFloat(QStringLiteral("R$ ,0.00;-R$ ,0.00"), AValue.toDouble());
        {
            // The text for editing has the decimal comma but no grouping: 1234.5 gives '1234,5',
            // which ParseFloatText reads back as the same number.
            QLocale plain = locale;
            plain.setNumberOptions(QLocale::OmitGroupSeparator);
            return plain.toString(AValue.toDouble(), 'g', 15);
        }
    case stBool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case stDate:
    case stTime:
    case stDateTime: {
        double days = 0;
        VariantDays(AValue, days);
        // DisplayFormat counts for display only. The text for editing keeps one of the defaults
        // below, which ParseDateText can read back.
        QString format = ADisplay ? FDef.DisplayFormat : QString();
        if (format.isEmpty()) {
            const TStorage storage = StorageOf(FDef.DataType);
            format = storage == stDate   ? QStringLiteral("dd/mm/yyyy")
                     : storage == stTime ? QStringLiteral("hh:nn:ss")
                                         : QStringLiteral("dd/mm/yyyy hh:nn:ss");
        }
        return ZoFormat::FormatDateTime(format, TDateTime(days));
    }
    case stBytes:
        return QStringLiteral("(BLOB)");
    case stNone:
        break;
    }
    return QString();
}

QString TField::Text() const
{
    // A handler replaces the built-in formatting altogether. Its flag tells it which text is
    // wanted: false for editing, true when DisplayText asks.
    if (OnGetText)
        return OnGetText(*this, false);
    return FormatValue(Value(), false);
}

QString TField::DisplayText() const
{
    if (OnGetText)
        return OnGetText(*this, true);
    return FormatValue(Value(), true);
}

void TField::SetText(const QString& AText)
{
    if (OnSetText) {
        OnSetText(*this, AText);
        return;
    }
    // Blank input clears a number, date or blob field. In a text field spaces are content and are
    // kept; only the empty text becomes null there, through Convert.
    if (AText.trimmed().isEmpty() && !IsTextType(FDef.DataType)) {
        Clear();
        return;
    }
    SetValue(AText);
}

// ---------------------------------------------------------------------------------------------------------
// TRowView

QVariant TRowView::Value(int AFieldIndex) const
{
    // A view without a row, as RowAt gives for a bad index and Row() past the end, reads as null
    // here. An unknown field name raises instead, in the overload by name.
    if (!FRecord || AFieldIndex < 0 || AFieldIndex >= FDataSet->FieldCount())
        return QVariant();
    return FDataSet->ReadValue(FRecord, AFieldIndex);
}

QVariant TRowView::Value(const QString& AFieldName) const
{
    if (!FDataSet)
        return QVariant();
    const int index = FDataSet->FieldIndex(AFieldName);
    if (index < 0)
        throw EDatabaseError(Fmt("Field '%1' not found", AFieldName));
    return Value(index);
}

// Lets the getters of TField read ARecord in place of the current row: they ask ActiveValue, which
// prefers FActiveOverride. The cursor does not move. The destructor puts the earlier override
// back, also after an exception, and since it restores rather than clears, calls can be nested.
template <typename F>
auto TDataSet::WithActiveRecord(TDataRecord* ARecord, F&& AFunc) const
{
    struct TRestore
    {
        const TDataSet* D;
        TDataRecord* Saved;
        ~TRestore() { D->FActiveOverride = Saved; }
    } restore{this, FActiveOverride};
    FActiveOverride = ARecord;
    return AFunc();
}

QString TRowView::AsString(const QString& AFieldName) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsString(); });
}
int TRowView::AsInteger(const QString& AFieldName) const
{
    // An int is returned without going through the field; null and other types take the longer
    // way, with its range check and conversions.
    const QVariant value = Value(AFieldName);
    if (value.metaType().id() == QMetaType::Int)
        return value.toInt();
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsInteger(); });
}
qint64 TRowView::AsLargeInt(const QString& AFieldName) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsLargeInt(); });
}
double TRowView::AsFloat(const QString& AFieldName) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsFloat(); });
}
bool TRowView::AsBoolean(const QString& AFieldName) const
{
    const QVariant value = Value(AFieldName);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsBoolean(); });
}
TDateTime TRowView::AsDateTime(const QString& AFieldName) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->FieldByName(AFieldName).AsDateTime(); });
}
QString TRowView::DisplayText(int AFieldIndex) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->Fields(AFieldIndex)->DisplayText(); });
}
QString TRowView::Text(int AFieldIndex) const
{
    return FDataSet->WithActiveRecord(FRecord, [&] { return FDataSet->Fields(AFieldIndex)->Text(); });
}
TUpdateStatus TRowView::UpdateStatus() const { return FRecord ? FRecord->Status : usUnmodified; }
TBookmark TRowView::Bookmark() const { return FRecord ? FRecord->Id : 0; }

// ---------------------------------------------------------------------------------------------------------
// TDataSetCursor

TDataSetCursor::TDataSetCursor(const TDataSet& ADataSet) : FDataSet(&ADataSet) { First(); }

void TDataSetCursor::SetIndexFieldNames(const QString& AFieldNames)
{
    FIndexFieldNames = AFieldNames;
    First();
}

void TDataSetCursor::SetFilter(TRowPredicate APredicate)
{
    FFilter = std::move(APredicate);
    First();
}

void TDataSetCursor::First()
{
    // Lists the rows in the cursor's own order and filter; the dataset's filters have no part in
    // it, and rows marked deleted are left out. For a nested dataset these are the rows under the
    // master's current row. A row added later is not seen until this runs again. The generation
    // noted at the end is what CheckFresh compares with.
    FRows.clear();
    FPosition = 0;
    if (FDataSet->Active())
        FDataSet->GatherRows(FDataSet->CurrentRowSet(), FIndexFieldNames, FFilter, false, FRows);
    FStore = FDataSet->StoreGeneration();
    FGeneration = *FStore;
}

void TDataSetCursor::CheckFresh() const
{
    // A row freed anywhere in the same tree of datasets makes the cursor raise, even if it was not
    // in the list, because the counter does not say which pointer is gone. Added rows, and rows
    // only marked deleted, do not change it.
    if (FGeneration != *FStore)
        throw EDatabaseError(
            QStringLiteral("The cursor of '%1' is out of date: rows were removed").arg(FDataSet->Name()));
}

void TDataSetCursor::Next()
{
    CheckFresh();
    if (FPosition < FRows.size())
        ++FPosition;
}

bool TDataSetCursor::Eof() const { return FPosition >= FRows.size(); }
int TDataSetCursor::RecordCount() const { return static_cast<int>(FRows.size()); }

TRowView TDataSetCursor::Row() const
{
    CheckFresh();
    if (FPosition >= FRows.size())
        return TRowView();
    return TRowView(FDataSet, FRows[FPosition]);
}

bool TDataSetCursor::Locate(const QString& AFieldName, const QVariant& AValue, int AOptions)
{
    CheckFresh();
    // The search starts at the first row of the list, not at the present position, and a miss
    // leaves the position as it was.
    const int index = FDataSet->FindRow(FRows, AFieldName, AValue, AOptions);
    if (index < 0)
        return false;
    FPosition = static_cast<std::size_t>(index);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// TDataSet: structure

TDataSet::TDataSet(QObject* AOwner) : QObject(AOwner) {}

TDataSet::~TDataSet()
{
    // Nested datasets outliving their master present no rows from now on.
    for (TDataSet* nested : FNestedDataSets) {
        nested->Close();
        nested->FDataSetField = nullptr;
    }
    // A nested dataset removes itself from both ends of the link, the field's pointer and the
    // master's list; otherwise the master would go on calling a destroyed dataset.
    if (FDataSetField) {
        FDataSetField->FNested = nullptr;
        auto& list = FDataSetField->FDataSet->FNestedDataSets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TDataSet::AddFieldDef(const TFieldDef& ADef)
{
    // The buffer and the values of the rows are laid out by field index, so definitions can be
    // added only while the dataset is closed.
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot add field '%1' to the open dataset '%2'").arg(ADef.Name, Name()));
    if (ADef.Name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A field of '%1' has no name").arg(Name()));
    if (StorageOf(ADef.DataType) == stNone && ADef.DataType != ftDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has a type that the dataset cannot hold").arg(ADef.Name));
    // Names that differ only in case are duplicates too, since FieldIndex falls back to a search
    // without case and could not tell 'Code' from 'CODE'.
    for (const auto& def : FFieldDefs)
        if (def.Name.compare(ADef.Name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(ADef.Name));
    FFieldDefs.push_back(ADef);
}

void TDataSet::AddFieldDef(const QString& AName, TFieldType AType, int ASize, TFieldKind AKind)
{
    TFieldDef def;
    def.Name = AName;
    def.DataType = AType;
    def.Size = ASize;
    def.FieldKind = AKind;
    AddFieldDef(def);
}

// Builds new fields from the definitions and opens the dataset. Pointers to the earlier fields are
// invalid afterwards, and an outermost dataset loses its rows in Close.
void TDataSet::CreateDataSet()
{
    Close();
    // Keep nested bindings across a rebuild of the fields.
    std::vector<std::pair<TDataSet*, QString>> bound;
    // The names are copied before FFields is cleared, because each nested dataset's FDataSetField
    // points to a field that is destroyed there. A nested dataset whose field has disappeared or
    // is of another type now is unbound below.
    for (TDataSet* nested : FNestedDataSets)
        bound.emplace_back(nested, nested->FDataSetField ? nested->FDataSetField->FieldName() : QString());
    FFields.clear();
    int slot = 0;
    for (std::size_t i = 0; i < FFieldDefs.size(); ++i) {
        auto field = std::unique_ptr<TField>(new TField(this, static_cast<int>(i), FFieldDefs[i]));
        // Only nested fields get a slot. With a text, a nested, a number and a nested field, the
        // second gets 0 and the fourth 1, and each row keeps its detail sets under these numbers.
        if (field->DataType() == ftDataSet)
            field->FSlot = slot++;
        FFields.push_back(std::move(field));
    }
    FNestedDataSets.clear();
    for (auto& [nested, name] : bound) {
        TField* field = FindField(name);
        if (field && field->DataType() == ftDataSet) {
            nested->FDataSetField = field;
            field->FNested = nested;
            FNestedDataSets.push_back(nested);
        } else {
            nested->FDataSetField = nullptr;
        }
    }
    // Field positions may have shifted, so the index names are resolved again. An unknown name
    // raises here, before the dataset is opened.
    FIndexFields.clear();
    for (const QString& name : FIndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        FIndexFields.push_back(FieldByName(name.trimmed()).Index());
    Open();
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (FFields.empty()) {
        CreateDataSet();
        return;
    }
    // A nested dataset gets no row set of its own, as its rows belong to the rows of the master.
    // The state is set before the nested datasets open, because CurrentRowSet looks for their rows
    // only under an active master.
    if (!FDataSetField)
        FRoot = std::make_unique<TRowSet>();
    FViewDirty = true;
    FCurrent = -1;
    FCurrentId = 0;
    SetState(dsBrowse);
    for (TDataSet* nested : FNestedDataSets)
        if (!nested->FFields.empty())
            nested->Open();
    EmitDataSetChanged();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Views are emptied before FRoot frees the rows they point to, and nested ones go first. An
    // edit in progress is dropped without a Post or a Cancel and without their hooks. Closing only
    // a nested dataset keeps its rows, which the master's rows own.
    for (TDataSet* nested : FNestedDataSets)
        nested->Close();
    FBuffer.clear();
    FEditRecord = nullptr;
    FDetailSnapshot.clear();
    FView.clear();
    FRoot.reset();
    FViewDirty = true;
    FCurrent = -1;
    FCurrentId = 0;
    SetState(dsInactive);
    EmitDataSetChanged();
}

TField* TDataSet::FindField(const QString& AFieldName) const
{
    const int index = FieldIndex(AFieldName);
    return index < 0 ? nullptr : FFields[static_cast<std::size_t>(index)].get();
}

TField& TDataSet::FieldByName(const QString& AFieldName) const
{
    TField* field = FindField(AFieldName);
    if (!field)
        throw EDatabaseError(Fmt("Field '%1' not found", AFieldName));
    return *field;
}

int TDataSet::FieldIndex(const QString& AFieldName) const
{
    // The exact pass comes first, so trimming and the comparison without case are paid only for a
    // name written differently. Both passes walk the fields in order.
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->FieldName() == AFieldName)
            return static_cast<int>(i);
    const QString name = AFieldName.trimmed();
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TDataSet::SetDataSetField(TField* AField)
{
    // An open outermost dataset shows the rows of FRoot, and binding it would switch CurrentRowSet
    // to the rows of the master in the middle of its use.
    if (Active())
        throw EDatabaseError(QStringLiteral("Bind the nested dataset '%1' before opening it").arg(Name()));
    if (AField && AField->DataType() != ftDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' is not a nested dataset field").arg(AField->FieldName()));
    if (AField && AField->FNested && AField->FNested != this)
        throw EDatabaseError(QStringLiteral("Field '%1' already holds a nested dataset").arg(AField->FieldName()));
    if (FDataSetField) {
        FDataSetField->FNested = nullptr;
        auto& list = FDataSetField->FDataSet->FNestedDataSets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    for (TDataSet* m = AField ? AField->DataSet() : nullptr; m; m = m->Master())
        if (m == this)
            throw EDatabaseError(QStringLiteral("A dataset cannot be nested in itself"));
    FDataSetField = AField;
    if (AField) {
        AField->FNested = this;
        AField->FDataSet->FNestedDataSets.push_back(this);
    }
}

TDataSet* TDataSet::Master() const { return FDataSetField ? FDataSetField->DataSet() : nullptr; }

const std::shared_ptr<quint64>& TDataSet::StoreGeneration() const
{
    // The whole tree shares the counter of its outermost dataset, since freeing a master row also
    // frees the detail rows below it.
    const TDataSet* outermost = this;
    while (outermost->Master())
        outermost = outermost->Master();
    return outermost->FStoreGeneration;
}

TDataSet* TDataSet::OutermostMaster()
{
    TDataSet* result = this;
    while (result->Master())
        result = result->Master();
    return result;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------------------------------------------------
// The presented rows

TRowSet* TDataSet::CurrentRowSet() const
{
    if (!Active())
        return nullptr;
    if (!FDataSetField)
        return FRoot.get();
    // For a nested dataset the result follows the master's current row: it changes when the master
    // moves, and is null when the master has no row. A missing detail set is created here even if
    // the caller only reads; code that must not create any, such as ForEachDetailRow, looks at the
    // slot itself.
    TDataSet* master = FDataSetField->DataSet();
    TDataRecord* record = master->Active() ? master->CurrentRecord() : nullptr;
    if (!record)
        return nullptr;
    const auto slot = static_cast<std::size_t>(FDataSetField->FSlot);
    if (record->Details.size() <= slot)
        record->Details.resize(slot + 1);
    if (!record->Details[slot])
        record->Details[slot] = std::make_unique<TRowSet>();
    return record->Details[slot].get();
}

quint64 TDataSet::CurrentOwnerId() const
{
    // Identifies whose rows the view shows. An outermost dataset gives 0 and a master without a
    // row gives the largest number; ids count up from 1, so neither is mistaken for a row.
    if (!FDataSetField)
        return 0;
    TDataSet* master = FDataSetField->DataSet();
    TDataRecord* record = master->Active() ? master->CurrentRecord() : nullptr;
    return record ? record->Id : std::numeric_limits<quint64>::max();
}

void TDataSet::EnsureView() const
{
    if (!Active()) {
        FView.clear();
        FCurrent = -1;
        return;
    }
    // Readers of the view come here first, so code that changes rows only has to set FViewDirty.
    // The view is also rebuilt when the master stands on another row. With the same owner the
    // current row is kept; with a new one the cursor starts at the first row with Bof set.
    const quint64 owner = CurrentOwnerId();
    if (!FViewDirty && owner == FViewOwner)
        return;
    const bool sameOwner = owner == FViewOwner;
    FViewOwner = owner;
    RebuildView();
    if (!sameOwner) {
        FCurrent = FView.empty() ? -1 : 0;
        FBof = true;
        FEof = FView.empty();
    }
    FCurrentId = FCurrent >= 0 ? FView[static_cast<std::size_t>(FCurrent)]->Id : 0;
}

void TDataSet::RebuildView() const
{
    // Built aside first: a filter or a calculated index field that raises leaves the old view dirty.
    std::vector<TDataRecord*> rows;
    try {
        GatherRows(CurrentRowSet(), FIndexFieldNames, FFiltered ? FFilter : TRowPredicate(), true, rows);
    } catch (...) {
        FView.clear();
        FViewDirty = true;
        FCurrent = -1;
        throw;
    }
    FView.assign(rows.begin(), rows.end());
    FViewDirty = false;
    int found = -1;
    // The current row is looked for by id, because its index may have changed. If it is no longer
    // shown, the cursor keeps its index as far as the rows reach: index 4 with 3 rows left becomes
    // 2.
    if (FCurrentId != 0)
        for (std::size_t i = 0; i < FView.size(); ++i)
            if (FView[i]->Id == FCurrentId) {
                found = static_cast<int>(i);
                break;
            }
    if (found >= 0)
        FCurrent = found;
    else
        FCurrent = FView.empty() ? -1 : std::clamp(FCurrent, 0, static_cast<int>(FView.size()) - 1);
    if (FView.empty()) {
        FBof = FEof = true;
    }
}

void TDataSet::GatherRows(TRowSet* ARowSet, const QString& AIndex, const TRowPredicate& AFilter, bool AUseStatusFilter,
                          std::vector<TDataRecord*>& ARows) const
{
    if (!ARowSet)
        return;
    ARows.reserve(ARowSet->Rows.size());
    const bool statusFilter = AUseStatusFilter && !FStatusFilter.IsEmpty();
    for (const auto& row : ARowSet->Rows) {
        TDataRecord* record = row.get();
        // The row being edited is kept whatever the filters say. Hidden halfway, it would leave
        // the cursor on another row while its buffer is still waiting for Post or Cancel.
        const bool editing = record == FEditRecord && IsEditing();
        if (!editing) {
            // Without a status filter only deleted rows are hidden. With one, exactly the statuses
            // it contains are shown, deleted ones too if it names them.
            if (statusFilter ? !FStatusFilter.Contains(record->Status) : record->Status == usDeleted)
                continue;
            if (AFilter && !AFilter(TRowView(this, record)))
                continue;
        }
        ARows.push_back(record);
    }
    if (!AIndex.isEmpty())
        SortRows(ARows, AIndex);
}

void TDataSet::SortRows(std::vector<TDataRecord*>& ARows, const QString& AIndexFieldNames) const
{
    if (ARows.size() < 2)
        return;
    std::vector<int> fields;
    for (const QString& name : AIndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()).Index());
    if (fields.empty() || ARows.size() < 2)
        return;
    // Keys are taken once per row and field; text keys through the collator of the user's locale.
    struct TKey
    {
        bool Null = true;
        qint64 I = 0;
        double D = 0;
    };
    const std::size_t count = ARows.size();
    std::vector<std::vector<TKey>> keys(fields.size());
    std::vector<std::vector<std::optional<QCollatorSortKey>>> texts(fields.size());
    std::vector<TStorage> storages;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        // Each field uses one of the two lists and leaves the other empty; the comparison below
        // tells the kind of key by that.
        const TStorage storage = StorageOf(Fields(fields[f])->DataType());
        storages.push_back(storage);
        if (storage == stText || storage == stBytes)
            texts[f].resize(count);
        else
            keys[f].resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            const QVariant value = ReadValue(ARows[r], fields[f]);
            if (!value.isValid())
                continue;
            if (storage == stText || storage == stBytes) {
                texts[f][r] = TextCollator().sortKey(
                    storage == stText ? value.toString() : QString::fromLatin1(value.toByteArray().toHex()));
                continue;
            }
            TKey& key = keys[f][r];
            key.Null = false;
            if (storage == stInt || storage == stLarge || storage == stBool)
                key.I = value.toLongLong();
            else if (!VariantDays(value, key.D))
                key.D = value.toDouble();
        }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // Row numbers are sorted rather than rows, so the keys can stay where they are. The first
    // field that differs decides, null comes before any value, and rows equal in every field keep
    // their physical order because the sort is stable. For the keys (2,b), (1,c), (2,a) the order
    // becomes 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (!texts[f].empty()) {
                const auto& a = texts[f][A];
                const auto& b = texts[f][B];
                if (!a || !b) {
                    if (a.has_value() != b.has_value())
                        return !a.has_value();
                    continue;
                }
                const int c = a->compare(*b);
                if (c != 0)
                    return c < 0;
                continue;
            }
            const TKey& a = keys[f][A];
            const TKey& b = keys[f][B];
            if (a.Null || b.Null) {
                if (a.Null != b.Null)
                    return a.Null;
                continue;
            }
            if (storages[f] == stInt || storages[f] == stLarge || storages[f] == stBool) {
                if (a.I != b.I)
                    return a.I < b.I;
            } else if (a.D != b.D) {
                return a.D < b.D;
            }
        }
        return false;
    });
    std::vector<TDataRecord*> sorted(count);
    for (std::size_t i = 0; i < count; ++i)
        sorted[i] = ARows[order[i]];
    ARows.swap(sorted);
}

int TDataSet::CompareRows(const std::vector<int>& AFieldIndexes, TDataRecord* A, TDataRecord* B) const
{
    for (int index : AFieldIndexes) {
        const TField* field = FFields[static_cast<std::size_t>(index)].get();
        const TStorage storage = StorageOf(field->DataType());
        // Stored values are compared by reference, without copying variants. A calculated field
        // has no stored value and needs ReadValue, which may run OnCalcFields.
        const int c = field->IsCalculated() ? CompareValues(storage, ReadValue(A, index), ReadValue(B, index))
                                            : CompareValues(storage, StoredValue(A, index), StoredValue(B, index));
        if (c != 0)
            return c;
    }
    return 0;
}

bool TDataSet::RowIsInOrder(int AIndex) const
{
    // Looks at the row's two neighbours only, which is enough when the view was in order and this
    // row alone has changed. An index outside the view counts as in order.
    if (AIndex < 0 || AIndex >= static_cast<int>(FView.size()))
        return true;
    TDataRecord* record = FView[static_cast<std::size_t>(AIndex)];
    if (FFiltered && FFilter && !FFilter(TRowView(this, record)))
        return false;
    if (FIndexFields.empty())
        return true;
    // An equal neighbour fails the test as well: with the keys 10, 20, 20 neither of the last two
    // rows passes, and the caller has to settle the order another way.
    if (AIndex > 0 && CompareRows(FIndexFields, FView[static_cast<std::size_t>(AIndex - 1)], record) >= 0)
        return false;
    if (AIndex + 1 < static_cast<int>(FView.size())
        && CompareRows(FIndexFields, record, FView[static_cast<std::size_t>(AIndex + 1)]) >= 0)
        return false;
    return true;
}

TDataRecord* TDataSet::CurrentRecord() const
{
    // The pointer holds until its row is freed. Besides a removal, cancelling an edit of the
    // master does that to detail rows, since it puts clones in their place.
    EnsureView();
    if (FCurrent < 0 || FCurrent >= static_cast<int>(FView.size()))
        return nullptr;
    return FView[static_cast<std::size_t>(FCurrent)];
}

QVariant TDataSet::ReadValue(TDataRecord* ARecord, int AFieldIndex) const
{
    const auto index = static_cast<std::size_t>(AFieldIndex);
    const TField* field = FFields[index].get();
    if (field->IsCalculated()) {
        // While OnCalcFields runs for this row, its calculated fields read what the handler has
        // set so far, so one can build on another. The cache is still blank at that moment.
        if (FCalcRecord == ARecord && FCalcTarget)
            return index < FCalcTarget->size() ? (*FCalcTarget)[index] : QVariant();
        ComputeCalcFields(ARecord, ARecord == FEditRecord && IsEditing());
        return index < ARecord->Calc.size() ? ARecord->Calc[index] : QVariant();
    }
    if (field->DataType() == ftDataSet)
        return QVariant();
    // The row in edit is read from the buffer, so grids and calculated fields see the new values
    // before Post.
    if (ARecord == FEditRecord && IsEditing())
        return index < FBuffer.size() ? FBuffer[index] : QVariant();
    return index < ARecord->Values.size() ? ARecord->Values[index] : QVariant();
}

const QVariant& TDataSet::StoredValue(TDataRecord* ARecord, int AFieldIndex) const
{
    // Stands in for a missing value, as a reference has to be returned. Other results point into
    // the row or the buffer and are good only until that is changed.
    static const QVariant null;
    const auto index = static_cast<std::size_t>(AFieldIndex);
    if (FFields[index]->DataType() == ftDataSet)
        return null;
    const std::vector<QVariant>& values = ARecord == FEditRecord && IsEditing() ? FBuffer : ARecord->Values;
    return index < values.size() ? values[index] : null;
}

QVariant TDataSet::ActiveValue(int AFieldIndex) const
{
    // The override comes before the current row, so the fields that OnCalcFields reads and sets
    // belong to the row being computed, wherever the cursor stands.
    TDataRecord* record = FActiveOverride ? FActiveOverride : CurrentRecord();
    if (!record)
        return QVariant();
    return ReadValue(record, AFieldIndex);
}

void TDataSet::ComputeCalcFields(TDataRecord* ARecord, bool) const
{
    if (ARecord->CalcGen == FCalcGeneration)
        return;
    // The row is marked as computed before the handler runs, so a read of it from inside cannot
    // start the handler a second time. If the handler raises, the mark goes back to 0 and a later
    // read tries again.
    ARecord->CalcGen = FCalcGeneration;
    ARecord->Calc.assign(FFields.size(), QVariant());
    if (!OnCalcFields)
        return;
    struct TRestore
    {
        const TDataSet* D;
        TDataRecord* Record;
        std::vector<QVariant>* Target;
        TDataRecord* Override;
        ~TRestore()
        {
            D->FCalcRecord = Record;
            D->FCalcTarget = Target;
            D->FActiveOverride = Override;
        }
    } restore{this, FCalcRecord, FCalcTarget, FActiveOverride};
    // The handler fills a local list through FCalcTarget, and the row gets it only when the
    // handler has finished. The earlier pointers are saved above because a handler that reads a
    // calculated field of another row starts a second computation inside this one.
    std::vector<QVariant> values(FFields.size());
    FCalcRecord = ARecord;
    FCalcTarget = &values;
    FActiveOverride = ARecord;
    try {
        OnCalcFields(const_cast<TDataSet&>(*this));
    } catch (...) {
        ARecord->CalcGen = 0;
        throw;
    }
    ARecord->Calc = std::move(values);
}

void TDataSet::InvalidateCalc()
{
    // A new generation outdates the caches of all rows at once without visiting them, and values
    // are computed again only when read. Nested datasets follow, as their handlers may use fields
    // of the master.
    FCalcGeneration += 1;
    for (TDataSet* nested : FNestedDataSets)
        nested->InvalidateCalc();
}

void TDataSet::ClearHooks()
{
    OnCalcFields = nullptr;
    BeforePost = nullptr;
    AfterPost = nullptr;
    AfterInsert = nullptr;
    AfterEdit = nullptr;
    BeforeDelete = nullptr;
    AfterDelete = nullptr;
    AfterCancel = nullptr;
    AfterScroll = nullptr;
    for (const auto& field : FFields) {
        field->OnValidate = nullptr;
        field->OnChange = nullptr;
        field->OnGetText = nullptr;
        field->OnSetText = nullptr;
    }
}

void TDataSet::RefreshCalcFields()
{
    InvalidateCalc();
    EmitDataSetChanged();
}

bool TDataSet::CheckWrite(const TField& AField) const
{
    // True means a calculated field written by a running OnCalcFields, which needs no edit mode.
    // Inside the handler only calculated fields of the computed row can be set; outside it those
    // are closed to writing, like nested and read-only fields, and the dataset must be in edit or
    // insert.
    if (!Active())
        CheckActive();
    if (FCalcTarget && FActiveOverride == FCalcRecord) {
        if (!AField.IsCalculated())
            throw EDatabaseError(Fmt("Field '%1' cannot be modified", AField.FieldName()));
        return true;
    }
    if (AField.IsCalculated() || AField.DataType() == ftDataSet || AField.ReadOnly())
        throw EDatabaseError(Fmt("Field '%1' cannot be modified", AField.FieldName()));
    if (!IsEditing())
        throw EDatabaseError(QStringLiteral("Dataset '%1' is not in edit or insert mode").arg(Name()));
    return false;
}

void TDataSet::WriteValue(TField& AField, const QVariant& AValue)
{
    // The permission is checked before the conversion, so a write in browse mode gets that error
    // whatever the value is.
    const bool calculated = CheckWrite(AField);
    StoreValue(AField, TField::Convert(AField.DataType(), AValue, AField.FieldName()), calculated);
}

void TDataSet::WriteConverted(TField& AField, QVariant&& AValue)
{
    StoreValue(AField, std::move(AValue), CheckWrite(AField));
}

void TDataSet::StoreValue(TField& AField, QVariant&& AValue, bool ACalculated)
{
    const auto index = static_cast<std::size_t>(AField.Index());
    if (ACalculated) {
        (*FCalcTarget)[index] = std::move(AValue);
        return;
    }
    // The text is cut before OnValidate runs, so the handler judges what will be stored. The
    // length in units is tested first because a text that fits by units also fits by code points.
    if (AField.Size() > 0 && StorageOf(AField.DataType()) == stText && AValue.isValid() && CutsTextToWidth()) {
        const QString* text = HeldText(AValue);
        if (!text || text->size() > AField.Size())
            AValue = TField::CutToWidth(AValue.toString(), AField.Size());
    }
    // Raising in OnValidate leaves the field as it was, since the buffer has not been touched yet.
    // OnChange, DoFieldChange and the signal come after the write, when the field already reads
    // the new value and the calculated fields are outdated.
    if (AField.OnValidate)
        AField.OnValidate(AField, AValue);
    if (FBuffer.size() < FFields.size())
        FBuffer.resize(FFields.size());
    FBuffer[index].swap(AValue); // what the field held goes with the caller's value
    FModified = true;
    InvalidateCalc();
    if (AField.OnChange)
        AField.OnChange(AField);
    DoFieldChange(&AField);
    if (!ControlsDisabled())
        emit FieldChanged(&AField);
}

// ---------------------------------------------------------------------------------------------------------
// Navigation

int TDataSet::RecordCount() const
{
    EnsureView();
    return static_cast<int>(FView.size());
}

int TDataSet::RecNo() const
{
    EnsureView();
    // Counts from 1; an empty dataset gives 0, because FCurrent is -1 then.
    return FCurrent + 1;
}

bool TDataSet::Eof() const
{
    EnsureView();
    return FView.empty() || FEof;
}

bool TDataSet::Bof() const
{
    EnsureView();
    return FView.empty() || FBof;
}

void TDataSet::MoveTo(int AIndex, bool ABof, bool AEof)
{
    EnsureView();
    // The index is kept within the rows: -1 lands on the first, and 10 in a set of 5 on the last.
    // Only a change of row id sends the signal and calls the hook; landing on the same row just
    // updates Bof and Eof. Nested datasets are told before CurrentChanged, so its listeners find
    // the new details.
    const quint64 before = FCurrentId;
    FCurrent = FView.empty() ? -1 : std::clamp(AIndex, 0, static_cast<int>(FView.size()) - 1);
    FCurrentId = FCurrent >= 0 ? FView[static_cast<std::size_t>(FCurrent)]->Id : 0;
    FBof = ABof || FView.empty();
    FEof = AEof || FView.empty();
    if (FCurrentId != before) {
        InvalidateCalc();
        NestedMasterChanged();
        EmitCurrentChanged();
        DoAfterScroll();
    }
}

void TDataSet::First()
{
    // While a removal is being announced, the view and the stored rows can be out of step. The
    // moving methods do nothing then, so a listener cannot post or leave the row that is going.
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    MoveTo(0, true, RecordCount() == 0);
}

void TDataSet::Last()
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    MoveTo(RecordCount() - 1, RecordCount() == 0, true);
}

void TDataSet::Next()
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    // Eof is set by the call after the last row, not by reaching it. From the first of 3 rows, two
    // calls reach the third and one more sets Eof without moving, so a loop until Eof visits each
    // row once. Prior does the same with Bof.
    if (FCurrent + 1 < static_cast<int>(FView.size()))
        MoveTo(FCurrent + 1, false, false);
    else
        FEof = true;
}

void TDataSet::Prior()
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    if (FCurrent > 0)
        MoveTo(FCurrent - 1, false, false);
    else
        FBof = true;
}

void TDataSet::MoveBy(int ADistance)
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    const int target = FCurrent + ADistance;
    const int last = static_cast<int>(FView.size()) - 1;
    // The two flags are target < 0 and target > last. On 5 rows at index 3, moving by 4 gives 7,
    // so the cursor lands on index 4 with Eof set; moving by 1 lands on the same row without it.
    MoveTo(target, target<0, target> last);
}

void TDataSet::SetRecNo(int AValue)
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    // Record numbers start at 1. With rows present, 0 lands on the first row and too large a
    // number on the last, and neither sets Bof or Eof.
    MoveTo(AValue - 1, false, false);
}

TBookmark TDataSet::GetBookmark() const
{
    TDataRecord* record = Active() ? CurrentRecord() : nullptr;
    return record ? record->Id : 0;
}

int TDataSet::IndexOfBookmark(TBookmark ABookmark) const
{
    if (!Active() || ABookmark == 0)
        return -1;
    EnsureView();
    // Only the presented rows are searched, so a row that a filter hides gives -1 although it
    // still exists.
    for (std::size_t i = 0; i < FView.size(); ++i)
        if (FView[i]->Id == ABookmark)
            return static_cast<int>(i);
    return -1;
}

bool TDataSet::BookmarkValid(TBookmark ABookmark) const { return IndexOfBookmark(ABookmark) >= 0; }

void TDataSet::GotoBookmark(TBookmark ABookmark)
{
    if (FRemovingRow)
        return;
    CheckActive();
    CheckBrowseMode();
    // The index is looked up after CheckBrowseMode, because posting can move rows to other places
    // in the view.
    const int index = IndexOfBookmark(ABookmark);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Record not found"));
    MoveTo(index, false, false);
}

bool TDataSet::Locate(const QString& AFieldName, const QVariant& AValue, int AOptions)
{
    if (FRemovingRow)
        return false;
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    // The search starts at the first row, wherever the cursor is. A miss leaves the cursor alone,
    // but an edit in progress has been posted by then.
    const int index = FindRow(FView, AFieldName, AValue, AOptions);
    if (index < 0)
        return false;
    MoveTo(index, false, false);
    return true;
}

template <typename TRows>
int TDataSet::FindRow(const TRows& ARows, const QString& AFieldName, const QVariant& AValue, int AOptions) const
{
    const TField& field = FieldByName(AFieldName);
    // The value is converted once to the field's type. The text '5' therefore finds the integer 5
    // and an empty text finds the first null, while a text that is no number raises on a number
    // field instead of giving -1.
    const QVariant wanted = TField::Convert(field.DataType(), AValue, field.FieldName());
    const bool text = TField::IsTextType(field.DataType());
    const Qt::CaseSensitivity cs = (AOptions & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (std::size_t i = 0; i < ARows.size(); ++i) {
        const QVariant value = ReadValue(ARows[i], field.Index());
        // Text is compared character by character and not with the collator, so accents count even
        // with loCaseInsensitive. A null on either side goes to SameValue, where it matches only
        // null.
        const bool same = text && value.isValid() && wanted.isValid()
                              ? value.toString().compare(wanted.toString(), cs) == 0
                              : SameValue(value, wanted);
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

TRowView TDataSet::RowAt(int AIndex) const
{
    EnsureView();
    if (AIndex < 0 || AIndex >= static_cast<int>(FView.size()))
        return TRowView();
    return TRowView(this, FView[static_cast<std::size_t>(AIndex)]);
}

// ---------------------------------------------------------------------------------------------------------
// Editing

void TDataSet::SetState(TDataSetState AState)
{
    if (FState == AState)
        return;
    FState = AState;
    AnnounceState();
}

void TDataSet::AnnounceState()
{
    DoStateChange();
    if (!ControlsDisabled())
        emit StateChanged(FState);
}

void TDataSet::AutoEditMasterChain()
{
    TDataSet* master = Master();
    if (!master || !AutoEditsMaster())
        return;
    // The master's Edit calls this method for its own master, so the chain goes into edit from the
    // top down. Callers run it before they touch a detail row: the master's Edit takes the
    // snapshot that its Cancel puts back, and a change made earlier would already be in it.
    if (master->State() == dsBrowse && master->RecordCount() > 0)
        master->Edit();
}

void TDataSet::MarkMasterDetailsChanged()
{
    // Post of a master reads the flag, so an edit that changed nothing but detail rows still
    // counts as a change of the master row. Masters that are not in edit are passed over, but the
    // walk goes on above them.
    for (TDataSet* master = Master(); master; master = master->Master())
        if (master->IsEditing())
            master->FDetailsChanged = true;
}

void TDataSet::Edit()
{
    CheckActive();
    if (IsEditing())
        return;
    // With no row to edit, the dataset goes to insert, so callers must expect dsInsert after Edit.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    AutoEditMasterChain();
    TDataRecord* record = CurrentRecord();
    FEditRecord = record;
    // Fields are edited in a copy, but detail rows are changed in place. They are therefore cloned
    // here, with all levels below them, for Cancel to restore; the cost of an Edit grows with the
    // number of detail rows.
    FBuffer = record->Values;
    FBuffer.resize(FFields.size());
    FDetailSnapshot.clear();
    for (const auto& detail : record->Details)
        FDetailSnapshot.push_back(detail ? detail->Clone() : nullptr);
    FDetailsChanged = false;
    FModified = false;
    SetState(dsEdit);
    DoAfterEdit();
}

void TDataSet::Insert() { BeginInsertRow(false, false); }
void TDataSet::Append() { BeginInsertRow(true, false); }
void TDataSet::InsertAfterCurrent() { BeginInsertRow(false, true); }

void TDataSet::BeginInsertRow(bool AAppend, bool AAfterCurrent)
{
    CheckActive();
    CheckBrowseMode();
    AutoEditMasterChain();
    TRowSet* rows = CurrentRowSet();
    // A nested dataset has no row set while its master has no current row, so a master row must
    // exist before detail rows can be added.
    if (!rows)
        throw EDatabaseError(QStringLiteral("Dataset '%1' has no master row to hold a new row").arg(Name()));
    EnsureView();
    TDataRecord* current = CurrentRecord();
    auto owned = std::make_unique<TDataRecord>();
    TDataRecord* record = owned.get();
    record->Generation = StoreGeneration();
    record->Pending = true; // its values are in the buffer until it is posted
    // The new row needs a place in the row set and one in the view, and the two differ when rows
    // are hidden or sorted. Append takes both ends; otherwise they come from the current row, or
    // one further for InsertAfterCurrent. Without a current row the new one goes to the end in any
    // case.
    int physical = static_cast<int>(rows->Rows.size());
    int position = static_cast<int>(FView.size());
    if (!AAppend && current) {
        physical = rows->IndexOf(current, FCurrent) + (AAfterCurrent ? 1 : 0);
        position = FCurrent + (AAfterCurrent ? 1 : 0);
    }
    // The two signals surround the change of the view and carry the same position, so a listener
    // that mirrors the rows can prepare before the count changes.
    if (!ControlsDisabled())
        emit RowAboutToBeInserted(position);
    rows->Rows.insert(rows->Rows.begin() + physical, std::move(owned));
    FView.insert(FView.begin() + position, record);
    // The row stays at this place whatever the index order says; Post moves it. FCurrentId is set
    // along with the index so that a rebuild of the view during the insert finds the row again.
    FCurrent = position;
    FCurrentId = record->Id;
    FBof = FEof = false;
    FEditRecord = record;
    FBuffer.clear();
    FBuffer.resize(FFields.size());
    FDetailSnapshot.clear();
    FDetailsChanged = false;
    FModified = false;
    InvalidateCalc();
    if (!ControlsDisabled())
        emit RowInserted(position);
    SetState(dsInsert);
    NestedMasterChanged();
    EmitCurrentChanged();
    DoAfterInsert();
}

void TDataSet::PostNested()
{
    for (TDataSet* nested : FNestedDataSets) {
        if (!nested->Active())
            continue;
        // Post of a nested dataset takes care of the levels below it. One that is only browsing is
        // passed through, because a deeper one may still be in edit.
        if (nested->IsEditing())
            nested->Post();
        else
            nested->PostNested();
    }
}

void TDataSet::CancelNested()
{
    for (TDataSet* nested : FNestedDataSets) {
        if (!nested->Active())
            continue;
        if (nested->IsEditing())
            nested->Cancel();
        else
            nested->CancelNested();
    }
}

void TDataSet::CheckBrowseMode()
{
    if (!Active() || FRemovingRow)
        return;
    // A nested dataset can be in edit while this one is browsing, and moving away would leave its
    // unfinished row behind under the old master row. Post may raise, and then the move or change
    // the caller had in mind does not happen.
    PostNested();
    if (IsEditing())
        Post();
}

void TDataSet::Post()
{
    CheckActive();
    if (!IsEditing())
        return;
    // Nested rows go first, because their Post sets FDetailsChanged on this dataset, which is read
    // below. The hook may still change fields or raise; if it raises, the row keeps its stored
    // values and the dataset stays in edit.
    PostNested();
    DoBeforePost();
    TDataRecord* record = FEditRecord;
    FBuffer.resize(FFields.size());
    bool changed = FState == dsInsert || FDetailsChanged;
    if (!changed) {
        // The buffer is compared with the stored values, so an Edit followed by a Post with
        // nothing different leaves the status, the count of posted rows and the masters alone.
        for (std::size_t i = 0; i < FFields.size() && !changed; ++i) {
            if (FFields[i]->IsCalculated() || FFields[i]->DataType() == ftDataSet)
                continue;
            const QVariant old = i < record->Values.size() ? record->Values[i] : QVariant();
            changed = !SameValue(old, FBuffer[i]);
        }
    }
    if (FState == dsInsert) {
        record->Pending = false;
        record->Status = FLogChanges ? usInserted : usUnmodified;
    } else if (changed && FLogChanges && record->Status == usUnmodified) {
        // Original is taken only at the first change of an unmodified row: editing 10 to 20 and
        // later to 30 keeps 10, the value CancelUpdates returns to. A row inserted since the last
        // merge stays inserted and needs no original.
        record->Original = record->Values;
        record->HasOriginal = true;
        record->Status = usModified;
    }
    // The row leaves the edit before its order is checked, so that the filter, the index fields
    // and the calculated fields read the new Values and not the emptied buffer.
    record->Values = std::move(FBuffer);
    FBuffer.clear();
    FEditRecord = nullptr;
    FDetailSnapshot.clear();
    FDetailsChanged = false;
    FModified = false;
    InvalidateCalc();
    if (changed)
        MarkMasterDetailsChanged();
    const int position = FCurrent;
    // A row out of its index order is moved to its place when that place is one: its key strictly between
    // its new neighbours' (an equal key's order would follow the physical order); else the view is
    // rebuilt. Rows posted one after another (an import) then cost a search each, not a sort of the view.
    const auto moveIntoOrder = [this, position, record] {
        // The move is tried only in an indexed view without filters where the row still stands at
        // its position. With a filter the row might have to disappear, which only a rebuild
        // decides.
        if (position < 0 || position >= static_cast<int>(FView.size())
            || FView[static_cast<std::size_t>(position)] != record || FIndexFields.empty() || !FStatusFilter.IsEmpty()
            || (FFiltered && FFilter))
            return false;
        // The row is taken out first, because lower_bound needs the remaining rows in order. With
        // the keys 10, 20, 30 and 25 posted at the end, the index is 2 and the view becomes 10,
        // 20, 25, 30. A posted 20 would land next to its equal, so RowIsInOrder refuses it and the
        // row goes back to where it was.
        FView.erase(FView.begin() + position);
        const auto place = std::lower_bound(FView.begin(), FView.end(), record, [this](TDataRecord* A, TDataRecord* B) {
            return CompareRows(FIndexFields, A, B) < 0;
        });
        const int index = static_cast<int>(place - FView.begin());
        FView.insert(place, record);
        if (!RowIsInOrder(index)) {
            FView.erase(FView.begin() + index);
            FView.insert(FView.begin() + position, record);
            return false;
        }
        FCurrent = index;
        FCurrentId = record->Id;
        return true;
    };
    // A row that keeps its place is announced with RowChanged alone; any other case announces the
    // whole dataset. The state is dsBrowse before either signal, so a listener already finds the
    // edit finished.
    if (!RowIsInOrder(position)) {
        if (!moveIntoOrder()) {
            FViewDirty = true;
            EnsureView();
        }
        SetState(dsBrowse);
        EmitDataSetChanged();
        // After a rebuild the filter may hide the posted row. Another row is current then, and the
        // nested datasets have to show that one's details.
        if (FCurrentId != record->Id)
            NestedMasterChanged();
    } else {
        SetState(dsBrowse);
        if (!ControlsDisabled())
            emit RowChanged(position);
    }
    if (changed)
        ++FPostedRows;
    DoAfterPost();
}

void TDataSet::Cancel()
{
    CheckActive();
    if (!IsEditing())
        return;
    // Nested edits are cancelled first, while the rows they belong to still exist.
    CancelNested();
    TDataRecord* record = FEditRecord;
    FBuffer.clear();
    FEditRecord = nullptr;
    FModified = false;
    InvalidateCalc();
    if (FState == dsInsert) {
        TRowSet* rows = CurrentRowSet();
        const int position = FCurrent;
        // The row leaves insert state before its removal is announced: nothing of it is left to post when
        // a listener moves the cursor meanwhile.
        FState = dsBrowse;
        FDetailSnapshot.clear();
        {
            const TRowRemovalMark removing(FRemovingRow);
            if (!ControlsDisabled())
                emit RowAboutToBeRemoved(position);
            // The pointer leaves the view before the row set frees the record, so RowRemoved
            // reaches listeners with a view that holds living rows only.
            FView.erase(std::remove(FView.begin(), FView.end(), record), FView.end());
            if (rows) {
                const int physical = rows->IndexOf(record, position);
                if (physical >= 0)
                    rows->Rows.erase(rows->Rows.begin() + physical);
            }
            FCurrent = FView.empty() ? -1 : std::clamp(position, 0, static_cast<int>(FView.size()) - 1);
            FCurrentId = FCurrent >= 0 ? FView[static_cast<std::size_t>(FCurrent)]->Id : 0;
            FBof = FEof = FView.empty();
            if (!ControlsDisabled())
                emit RowRemoved(position);
        }
        // Called directly, because FState was assigned above and SetState would see no change. The
        // removal mark has ended by now, so listeners may move the cursor again.
        AnnounceState();
        NestedMasterChanged();
        EmitCurrentChanged();
    } else {
        // The second test matters when the row had no detail sets at Edit and got some since: the
        // snapshot is empty, and assigning it takes them away. The assignment frees rows that
        // nested views still point to, so NestedMasterChanged has to follow before anything reads
        // them.
        if (!FDetailSnapshot.empty() || !record->Details.empty()) {
            record->Details = std::move(FDetailSnapshot);
            FDetailSnapshot.clear();
            NestedMasterChanged();
        }
        SetState(dsBrowse);
        if (!ControlsDisabled())
            emit RowChanged(FCurrent);
    }
    FDetailsChanged = false;
    DoAfterCancel();
}

void TDataSet::Delete()
{
    CheckActive();
    // A row that was never posted is only cancelled, so the delete hooks do not run for it. A row
    // in edit gets its stored values and details back first and is then deleted like any other.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FState == dsEdit)
        Cancel();
    PostNested();
    if (RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    AutoEditMasterChain();
    DoBeforeDelete();
    if (FState == dsEdit) {
        // Removing the row's nested rows put it into edit: the row goes anyway.
        FBuffer.clear();
        FEditRecord = nullptr;
        FDetailSnapshot.clear();
        FDetailsChanged = false;
        FModified = false;
        SetState(dsBrowse);
    }
    // The current row is read only now, because the hook may have moved the cursor or removed
    // rows.
    TDataRecord* record = CurrentRecord();
    if (!record)
        return;
    const int position = FCurrent;
    TRowSet* rows = CurrentRowSet();
    // With the log on, a row that existed at the last merge stays in the row set, marked deleted;
    // otherwise it is freed. In the reset case the status filter shows deleted rows, so the row
    // does not leave the presented rows, and a full refresh is announced instead of a removal.
    const bool keep = FLogChanges && record->Status != usInserted;
    const bool reset = keep && !FStatusFilter.IsEmpty() && FStatusFilter.Contains(usDeleted);
    {
        const TRowRemovalMark removing(FRemovingRow);
        if (!reset && !ControlsDisabled())
            emit RowAboutToBeRemoved(position);
        if (keep)
            record->Status = usDeleted;
        FView.erase(FView.begin() + position);
        if (reset)
            FViewDirty = true;
        if (!keep && rows) {
            const int physical = rows->IndexOf(record, position);
            if (physical >= 0)
                rows->Rows.erase(rows->Rows.begin() + physical);
        }
        // With id 0 a rebuild keeps the index instead of looking for a row. In the plain case,
        // deleting b from a, b, c leaves index 1, which is c now; deleting c moves the cursor back
        // to b, the new last row.
        FCurrentId = 0;
        FCurrent = FView.empty() ? -1 : std::clamp(position, 0, static_cast<int>(FView.size()) - 1);
        if (FViewDirty)
            EnsureView();
        FCurrentId = FCurrent >= 0 ? FView[static_cast<std::size_t>(FCurrent)]->Id : 0;
        FBof = FView.empty() || FCurrent == 0;
        FEof = FView.empty();
        InvalidateCalc();
        MarkMasterDetailsChanged();
        if (!ControlsDisabled()) {
            if (reset)
                emit DataSetChanged();
            else
                emit RowRemoved(position);
        }
    }
    // These calls come after the mark has ended, so listeners and hooks can use the moving
    // methods, which would do nothing during the removal.
    NestedMasterChanged();
    EmitCurrentChanged();
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::EmptyDataSet()
{
    CheckActive();
    if (IsEditing())
        Cancel();
    CancelNested(); // no nested edit may outlive the rows that hold it
    // The rows are freed without being marked deleted, so the change log keeps no trace of them
    // and CancelUpdates cannot bring them back. In a nested dataset only the rows under the
    // master's current row go.
    if (TRowSet* rows = CurrentRowSet())
        rows->Rows.clear();
    FView.clear();
    FViewDirty = true;
    FCurrent = -1;
    FCurrentId = 0;
    FBof = FEof = true;
    InvalidateCalc();
    NestedMasterChanged();
    EmitDataSetChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Order and filters

void TDataSet::SetIndexFieldNames(const QString& AFieldNames)
{
    // The names are resolved before anything changes, so an unknown one raises with the old order
    // still in force. Before the fields exist only the text is kept, and CreateDataSet resolves it
    // later.
    std::vector<int> fields;
    if (!FFields.empty())
        for (const QString& name : AFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            fields.push_back(FieldByName(name.trimmed()).Index());
    CheckBrowseMode();
    FIndexFieldNames = AFieldNames;
    FIndexFields = fields;
    FViewDirty = true;
    EmitDataSetChanged();
}

void TDataSet::SetFilter(TRowPredicate APredicate)
{
    // An edit in progress is posted while the old filter is in force. The predicate is kept even
    // when filtering is off, and starts to count when SetFiltered turns it on.
    CheckBrowseMode();
    FFilter = std::move(APredicate);
    FViewDirty = true;
    if (FFiltered) {
        EnsureView();
        NestedMasterChanged();
        EmitDataSetChanged();
    }
}

void TDataSet::SetFiltered(bool AValue)
{
    if (FFiltered == AValue)
        return;
    CheckBrowseMode();
    FFiltered = AValue;
    FViewDirty = true;
    // Rebuilt at once rather than at the next read, so a filter that raises does so before any
    // signal, and the nested datasets are told when the new current row is known.
    EnsureView();
    NestedMasterChanged();
    EmitDataSetChanged();
}

void TDataSet::SetStatusFilter(TUpdateStatusSet AStatuses)
{
    if (FStatusFilter == AStatuses)
        return;
    CheckBrowseMode();
    FStatusFilter = AStatuses;
    FViewDirty = true;
    EnsureView();
    NestedMasterChanged();
    EmitDataSetChanged();
}

TRowPredicate TDataSet::ActiveRowsFilter()
{
    // Null counts as active. The field is looked up by name for each row, and a dataset without it
    // raises when the view is built.
    return [](const TRowView& ARow) {
        const QVariant value = ARow.Value(QStringLiteral("Inactive"));
        return !value.isValid() || !value.toBool();
    };
}

// ---------------------------------------------------------------------------------------------------------
// Change log

void TDataSet::CollectRowSets(std::vector<TRowSet*>& ARowSets) const
{
    // An outermost dataset has one row set; a nested one has as many as there are master rows with
    // details, found by walking down from the outermost dataset. Deleted master rows are included.
    // Unlike CurrentRowSet this creates nothing, so it can be used for counting and reading.
    if (!Active())
        return;
    if (!FDataSetField) {
        if (FRoot)
            ARowSets.push_back(FRoot.get());
        return;
    }
    std::vector<TRowSet*> masters;
    Master()->CollectRowSets(masters);
    const auto slot = static_cast<std::size_t>(FDataSetField->FSlot);
    for (TRowSet* set : masters)
        for (const auto& row : set->Rows)
            if (row->Details.size() > slot && row->Details[slot])
                ARowSets.push_back(row->Details[slot].get());
}

int TDataSet::ChangeCount() const
{
    std::vector<TRowSet*> sets;
    CollectRowSets(sets);
    int count = 0;
    // Counts under every master row and not only the current one, then adds the nested datasets:
    // one modified master row with two inserted detail rows gives 3. An unposted row does not
    // count yet.
    for (TRowSet* set : sets)
        for (const auto& row : set->Rows)
            if (!row->Pending && row->Status != usUnmodified)
                ++count;
    for (TDataSet* nested : FNestedDataSets)
        count += nested->ChangeCount();
    return count;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    // A row being inserted keeps the status usUnmodified until Post, so the state is asked first.
    if (FState == dsInsert)
        return usInserted;
    TDataRecord* record = Active() ? CurrentRecord() : nullptr;
    return record ? record->Status : usUnmodified;
}

void TDataSet::FreeDetailViews()
{
    // The rows behind these views may have been freed together with their master row. Emptying the
    // pointer lists leaves nothing to misuse, and the next read builds them again.
    for (TDataSet* nested : FNestedDataSets) {
        nested->FView.clear();
        nested->FViewDirty = true;
        nested->FreeDetailViews();
    }
}

void TDataSet::MergeChangeLog()
{
    CheckActive();
    CheckBrowseMode();
    std::vector<TRowSet*> sets;
    CollectRowSets(sets);
    for (TRowSet* set : sets) {
        auto& rows = set->Rows;
        // Makes the present state the new base. Rows marked deleted are freed here, together with
        // their details, and the rest lose their status and original values. Filters have no
        // influence, and for a nested dataset the rows of every master are treated.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& ARow) { return ARow->Status == usDeleted; }),
                   rows.end());
        for (auto& row : rows) {
            row->Status = usUnmodified;
            row->HasOriginal = false;
            row->Original.clear();
        }
    }
    // Only the pointers are dropped. FCurrentId stays, so EnsureView puts the cursor back on the
    // same row if it is still there.
    FView.clear();
    FViewDirty = true;
    FreeDetailViews();
    for (TDataSet* nested : FNestedDataSets)
        nested->MergeChangeLog();
    InvalidateCalc();
    EnsureView();
    NestedMasterChanged();
    EmitDataSetChanged();
}

void TDataSet::CancelUpdates()
{
    CheckActive();
    // Unposted edits are cancelled before rows are removed, since the buffer and FEditRecord must
    // not outlive the row they belong to.
    if (IsEditing())
        Cancel();
    CancelNested();
    std::vector<TRowSet*> sets;
    CollectRowSets(sets);
    for (TRowSet* set : sets) {
        auto& rows = set->Rows;
        // Rows inserted since the last merge are freed; Pending is tested too because an unposted
        // row does not have that status yet. Deleted rows come back simply by losing their status,
        // and changed ones get their original values again.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const auto& ARow) { return ARow->Status == usInserted || ARow->Pending; }),
                   rows.end());
        for (auto& row : rows) {
            if (row->HasOriginal)
                row->Values = row->Original;
            row->Status = usUnmodified;
            row->HasOriginal = false;
            row->Original.clear();
        }
    }
    FView.clear();
    FViewDirty = true;
    FreeDetailViews();
    for (TDataSet* nested : FNestedDataSets)
        nested->CancelUpdates();
    InvalidateCalc();
    EnsureView();
    NestedMasterChanged();
    EmitDataSetChanged();
}

void TDataSet::ForEachRowAllMasters(const std::function<void(const TRowView&)>& AProc, bool AIncludeDeleted) const
{
    std::vector<TRowSet*> sets;
    CollectRowSets(sets);
    // Rows come in physical order, without filter or index. AProc must not add or remove rows of
    // this dataset, because the loop walks the stored rows themselves.
    for (TRowSet* set : sets)
        for (const auto& row : set->Rows) {
            // An unposted row is passed on only when it is this dataset's row in edit, because its
            // values can then be read from the buffer.
            if (row->Pending && row.get() != FEditRecord)
                continue;
            if (row->Status == usDeleted && !AIncludeDeleted)
                continue;
            AProc(TRowView(this, row.get()));
        }
}

void TDataSet::ForEachDetailRow(const TRowView& AMasterRow, const std::function<void(const TRowView&)>& AProc) const
{
    // A row of another dataset or an empty view gives no rows and no error. The master's cursor is
    // not needed or moved, so the details of any master row can be read this way.
    if (!Active() || !FDataSetField || !AMasterRow.IsValid() || AMasterRow.DataSet() != Master())
        return;
    const auto slot = static_cast<std::size_t>(FDataSetField->FSlot);
    TDataRecord* master = AMasterRow.FRecord;
    if (master->Details.size() <= slot || !master->Details[slot])
        return;
    for (const auto& row : master->Details[slot]->Rows) {
        if (row->Pending && row.get() != FEditRecord)
            continue;
        if (row->Status == usDeleted)
            continue;
        AProc(TRowView(this, row.get()));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Controls and signals

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls()
{
    // Calls are counted: after two DisableControls only the second EnableControls sends the
    // signals. They are sent whether or not anything changed, and one call too many is ignored
    // instead of making the count negative.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        emit DataSetChanged();
        emit StateChanged(FState);
    }
}

void TDataSet::EmitDataSetChanged()
{
    if (!ControlsDisabled())
        emit DataSetChanged();
}

void TDataSet::EmitCurrentChanged()
{
    if (!ControlsDisabled())
        emit CurrentChanged();
}

void TDataSet::NestedMasterChanged()
{
    // Goes down every level, because a detail view on other rows also changes what lies below it.
    // The dirty mark is needed besides the owner check: Cancel replaces the detail rows under a
    // master row whose id stays the same. Each level is marked before its signal, so a listener
    // that reads at once gets the new rows.
    for (TDataSet* nested : FNestedDataSets) {
        if (!nested->Active())
            continue;
        nested->FViewDirty = true; // rebuilt when next read
        nested->InvalidateCalc();
        nested->NestedMasterChanged();
        nested->EmitDataSetChanged();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Hooks

void TDataSet::DoAfterInsert()
{
    // Called last in an insert, when the state is dsInsert and the row is current, so a handler
    // can set fields of the new row.
    if (AfterInsert)
        AfterInsert(*this);
}
void TDataSet::DoAfterEdit()
{
    if (AfterEdit)
        AfterEdit(*this);
}
void TDataSet::DoBeforePost()
{
    if (BeforePost)
        BeforePost(*this);
}
void TDataSet::DoAfterPost()
{
    if (AfterPost)
        AfterPost(*this);
}
void TDataSet::DoAfterCancel()
{
    if (AfterCancel)
        AfterCancel(*this);
}
void TDataSet::DoBeforeDelete()
{
    if (BeforeDelete)
        BeforeDelete(*this);
}
void TDataSet::DoAfterDelete()
{
    if (AfterDelete)
        AfterDelete(*this);
}
void TDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(*this);
}
// Empty here; StoreValue calls it after OnChange and before FieldChanged, also while the controls
// are off.
void TDataSet::DoFieldChange(TField*) {}
// Empty here as well; it runs on each change of state, before the StateChanged signal and also
// while the controls are off.
void TDataSet::DoStateChange() {}
