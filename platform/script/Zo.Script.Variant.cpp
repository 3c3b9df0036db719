#include "Zo.Script.Variant.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

constexpr double MaxInt64AsDouble = 9223372036854775807.0;

EScriptError ConvertError(const QString& AText) { return ScriptRuntimeError(AText); }

[[noreturn]] void InvalidOperation() { throw ScriptRuntimeError(QStringLiteral("Invalid variant operation")); }

// Numeric view of an operand of an arithmetic operation.
struct TNumber
{
    enum TKind { Int, Real, Date } Kind = Int;
    qint64 I = 0;
    double D = 0.0;
    double AsReal() const { return Kind == Int ? static_cast<double>(I) : D; }
};

TNumber ToNumber(const TScriptVariant& A)
{
    TNumber n;
    switch (A.Type()) {
    case TScriptVariant::TType::Unassigned:
        return n;
    case TScriptVariant::TType::Boolean:
        n.I = A.RawBoolean() ? -1 : 0;
        return n;
    case TScriptVariant::TType::Integer:
        n.I = A.RawInteger();
        return n;
    case TScriptVariant::TType::Double:
        n.Kind = TNumber::Real;
        n.D = A.RawDouble();
        return n;
    case TScriptVariant::TType::Date:
        n.Kind = TNumber::Date;
        n.D = A.RawDouble();
        return n;
    case TScriptVariant::TType::String:
        if (ScriptOps::TryTextToInteger(A.RawString(), n.I))
            return n;
        if (ScriptOps::TryTextToDouble(A.RawString(), n.D)) {
            n.Kind = TNumber::Real;
            return n;
        }
        throw ConvertError(QStringLiteral("Could not convert variant of type (String) into type (Double): '%1'")
                               .arg(A.RawString().left(60)));
    case TScriptVariant::TType::Null:
    case TScriptVariant::TType::Object:
    case TScriptVariant::TType::Array:
        break;
    }
    InvalidOperation();
}

TScriptVariant RealResult(double AValue, bool AIsDate)
{
    return AIsDate ? TScriptVariant::FromDate(AValue) : TScriptVariant(AValue);
}

bool TryTextToBoolean(const QString& AText, bool& AResult)
{
    const QString t = AText.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        AResult = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        AResult = false;
        return true;
    }
    double d;
    if (ScriptOps::TryTextToDouble(t, d)) {
        AResult = d != 0.0;
        return true;
    }
    return false;
}

int Sign(double A, double B) { return A < B ? -1 : (A > B ? 1 : 0); }

QLocale ScriptLocale() { return QLocale(TScriptFormatSettings::Global().LocaleName); }

// Groups the digits of a whole-number text with the thousand separator.
QString GroupDigits(const QString& ADigits)
{
    QString out;
    const int n = ADigits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += TScriptFormatSettings::Global().ThousandSeparator;
        out += ADigits[i];
    }
    return out;
}

// Fixed notation with the regional decimal separator; optional digit grouping.
QString FixedText(double AValue, int ADecimals, bool AGroup)
{
    QString text = QString::number(std::fabs(AValue), 'f', ADecimals);
    QString whole = text, frac;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        frac = text.mid(dot + 1);
    }
    QString out = AGroup ? GroupDigits(whole) : whole;
    if (!frac.isEmpty())
        out += TScriptFormatSettings::Global().DecimalSeparator + frac;
    bool allZero = true;
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    if (AValue < 0 && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

TScriptFormatSettings& TScriptFormatSettings::Global()
{
    static TScriptFormatSettings settings;
    return settings;
}

TScriptVariant TScriptVariant::Null()
{
    TScriptVariant v;
    v.FType = TType::Null;
    return v;
}

TScriptVariant TScriptVariant::FromDate(double ADays)
{
    TScriptVariant v;
    v.FType = TType::Date;
    v.FData.D = ADays;
    return v;
}

TScriptVariant TScriptVariant::Object(void* AInstance, const TScriptClass* AClass, std::shared_ptr<void> AOwner)
{
    TScriptVariant v;
    v.FType = TType::Object;
    v.FData.O.Instance = AInstance;
    v.FData.O.Class = AClass;
    v.FHeap = std::move(AOwner);
    return v;
}

TScriptVariant TScriptVariant::Array(TScriptArray AItems)
{
    TScriptVariant v;
    v.FType = TType::Array;
    v.FHeap = std::make_shared<TScriptArray>(std::move(AItems));
    return v;
}

const TScriptArray& TScriptVariant::RawArray() const
{
    static const TScriptArray empty;
    if (FType != TType::Array || !FHeap)
        return empty;
    return *static_cast<const TScriptArray*>(FHeap.get());
}

QString TScriptVariant::TypeName(TType AType)
{
    switch (AType) {
    case TType::Unassigned:
        return QStringLiteral("Empty");
    case TType::Null:
        return QStringLiteral("Null");
    case TType::Boolean:
        return QStringLiteral("Boolean");
    case TType::Integer:
        return QStringLiteral("Integer");
    case TType::Double:
        return QStringLiteral("Double");
    case TType::Date:
        return QStringLiteral("Date");
    case TType::String:
        return QStringLiteral("String");
    case TType::Object:
        return QStringLiteral("Object");
    case TType::Array:
        return QStringLiteral("Array");
    }
    return QStringLiteral("Unknown");
}

void TScriptVariant::CannotConvert(TType ATo) const
{
    QString text =
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(), TypeName(ATo));
    if (FType == TType::String)
        text += QStringLiteral(": '%1'").arg(FString.left(60));
    throw ConvertError(text);
}

bool TScriptVariant::AsBoolean() const
{
    switch (FType) {
    case TType::Boolean:
        return FData.B;
    case TType::Integer:
        return FData.I != 0;
    case TType::Double:
    case TType::Date:
        return FData.D != 0.0;
    case TType::Unassigned:
        return false;
    case TType::String: {
        bool b;
        if (TryTextToBoolean(FString, b))
            return b;
        break;
    }
    default:
        break;
    }
    CannotConvert(TType::Boolean);
}

qint64 TScriptVariant::AsInteger() const
{
    switch (FType) {
    case TType::Integer:
        return FData.I;
    case TType::Boolean:
        return FData.B ? -1 : 0;
    case TType::Double:
    case TType::Date:
        return ScriptOps::RoundToInteger(FData.D);
    case TType::Unassigned:
        return 0;
    case TType::String: {
        qint64 i;
        if (ScriptOps::TryTextToInteger(FString, i))
            return i;
        double d;
        if (ScriptOps::TryTextToDouble(FString, d))
            return ScriptOps::RoundToInteger(d);
        break;
    }
    default:
        break;
    }
    CannotConvert(TType::Integer);
}

double TScriptVariant::AsDouble() const
{
    switch (FType) {
    case TType::Double:
    case TType::Date:
        return FData.D;
    case TType::Integer:
        return static_cast<double>(FData.I);
    case TType::Boolean:
        return FData.B ? -1.0 : 0.0;
    case TType::Unassigned:
        return 0.0;
    case TType::String: {
        double d;
        if (ScriptOps::TryTextToDouble(FString, d))
            return d;
        TDateTime dt;
        if (ScriptOps::TryTextToDateTime(FString, dt))
            return dt.Value();
        break;
    }
    default:
        break;
    }
    CannotConvert(TType::Double);
}

QString TScriptVariant::AsString() const
{
    switch (FType) {
    case TType::String:
        return FString;
    case TType::Unassigned:
    case TType::Null:
        return {};
    case TType::Boolean:
        return FData.B ? QStringLiteral("True") : QStringLiteral("False");
    case TType::Integer:
        return QString::number(FData.I);
    case TType::Double:
        return ScriptOps::FloatToText(FData.D);
    case TType::Date:
        return ScriptOps::DateTimeToText(FData.D);
    default:
        break;
    }
    CannotConvert(TType::String);
}

TDateTime TScriptVariant::AsDateTime() const
{
    switch (FType) {
    case TType::Date:
    case TType::Double:
        return TDateTime(FData.D);
    case TType::Integer:
        return TDateTime(static_cast<double>(FData.I));
    case TType::Unassigned:
        return TDateTime();
    case TType::String: {
        TDateTime dt;
        if (ScriptOps::TryTextToDateTime(FString, dt))
            return dt;
        double d;
        if (ScriptOps::TryTextToDouble(FString, d))
            return TDateTime(d);
        break;
    }
    default:
        break;
    }
    CannotConvert(TType::Date);
}

QVariant TScriptVariant::ToQVariant() const
{
    switch (FType) {
    case TType::Unassigned:
    case TType::Null:
        return QVariant();
    case TType::Boolean:
        return QVariant(FData.B);
    case TType::Integer:
        return QVariant(static_cast<qlonglong>(FData.I));
    case TType::Double:
        return QVariant(FData.D);
    case TType::Date:
        return QVariant::fromValue(TDateTime(ScriptOps::CheckedDate(FData.D)));
    case TType::String:
        return QVariant(FString);
    case TType::Object:
    case TType::Array:
        break;
    }
    CannotConvert(TType::String);
}

TScriptVariant TScriptVariant::FromQVariant(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return Null();
    const int id = AValue.metaType().id();
    if (id == qMetaTypeId<TDateTime>())
        return TScriptVariant(AValue.value<TDateTime>());
    if (id == qMetaTypeId<TDate>())
        return TScriptVariant(AValue.value<TDate>());
    if (id == qMetaTypeId<TTime>())
        return TScriptVariant(AValue.value<TTime>());
    switch (id) {
    case QMetaType::Bool:
        return TScriptVariant(AValue.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TScriptVariant(static_cast<qint64>(AValue.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = AValue.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return TScriptVariant(static_cast<double>(u));
        return TScriptVariant(static_cast<qint64>(u));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return TScriptVariant(AValue.toDouble());
    case QMetaType::QDate:
        return TScriptVariant(TDate::FromQDate(AValue.toDate()));
    case QMetaType::QDateTime:
        return TScriptVariant(TDateTime::FromQDateTime(AValue.toDateTime()));
    case QMetaType::QTime:
        return TScriptVariant(TTime::FromQTime(AValue.toTime()));
    default:
        break;
    }
    return TScriptVariant(AValue.toString());
}

// ---------------------------------------------------------------------------------------------------------
// Texts, numbers and dates

namespace ScriptOps {

bool TryTextToInteger(const QString& AText, qint64& AResult)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == QLatin1Char('0')
               && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X')))
    {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    quint64 value = 0;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < t.size(); ++i) {
        const int digit = t[i].isDigit() ? t[i].digitValue()
                                         : (base == 16 && QStringLiteral("abcdefABCDEF").contains(t[i])
                                                ? t[i].toLower().unicode() - 'a' + 10
                                                : -1);
        if (digit < 0 || digit >= base)
            return false;
        if (value > (limit - static_cast<quint64>(digit)) / static_cast<quint64>(base))
            return false;
        value = value * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    AResult = negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
    return true;
}

bool TryTextToDouble(const QString& AText, double& AResult)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    QByteArray normal;
    normal.reserve(t.size());
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        normal += static_cast<char>(t[0].unicode());
        ++i;
    }
    int digits = 0;
    bool point = false, exponent = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            normal += static_cast<char>(c.unicode());
            ++digits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point && !exponent) {
            normal += '.';
            point = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits > 0 && !exponent) {
            normal += 'e';
            exponent = true;
            if (i + 1 < t.size() && (t[i + 1] == QLatin1Char('+') || t[i + 1] == QLatin1Char('-')))
                normal += static_cast<char>(t[++i].unicode());
            if (i + 1 >= t.size())
                return false;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double d = QString::fromLatin1(normal).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    AResult = d;
    return true;
}

namespace {

// Day, month and year positions of the short date format.
void DateOrder(int& ADay, int& AMonth, int& AYear)
{
    const QString f = TScriptFormatSettings::Global().ShortDateFormat.toLower();
    const int d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('m')), y = f.indexOf(QLatin1Char('y'));
    QList<std::pair<int, int*>> order{{d < 0 ? 0 : d, &ADay}, {m < 0 ? 1 : m, &AMonth}, {y < 0 ? 2 : y, &AYear}};
    std::sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (int i = 0; i < 3; ++i)
        *order[i].second = i;
}

bool AllDigits(const QString& AText)
{
    if (AText.isEmpty() || AText.size() > 9)
        return false;
    for (QChar c : AText)
        if (!c.isDigit() || c.unicode() >= 128)
            return false;
    return true;
}

} // namespace

bool TryTextToDate(const QString& AText, TDateTime& AResult)
{
    const QString t = AText.trimmed();
    QStringList parts;
    QString current;
    for (QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')
            || c == TScriptFormatSettings::Global().DateSeparator)
        {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (const QString& p : parts)
        if (!AllDigits(p))
            return false;
    int day, month, year;
    if (parts.size() == 3 && parts[0].size() == 4) {
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else if (parts.size() == 3 || parts.size() == 2) {
        int di, mi, yi;
        DateOrder(di, mi, yi);
        if (parts.size() == 2) {
            // Day and month of the current year, in the order of the format.
            const int a = di < mi ? 0 : 1;
            day = parts[a].toInt();
            month = parts[1 - a].toInt();
            year = TDateTime::Now().DatePart().year();
        } else {
            day = parts[di].toInt();
            month = parts[mi].toInt();
            year = parts[yi].toInt();
            if (parts[yi].size() <= 2)
                year += year < 50 ? 2000 : 1900;
        }
    } else {
        return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    AResult = TDateTime::FromDateAndTime(date);
    return true;
}

bool TryTextToTime(const QString& AText, TDateTime& AResult)
{
    QString t = AText.trimmed();
    bool pm = false, am = false;
    if (t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        pm = t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive);
        am = !pm;
        t = t.left(t.size() - 2).trimmed();
    }
    QString fracText;
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        fracText = t.mid(dot + 1);
        t = t.left(dot);
        if (!AllDigits(fracText) || fracText.size() > 3)
            return false;
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QString& p : parts)
        if (!AllDigits(p))
            return false;
    int h = parts[0].toInt();
    const int m = parts[1].toInt();
    const int s = parts.size() > 2 ? parts[2].toInt() : 0;
    const int ms = fracText.isEmpty() ? 0 : fracText.leftJustified(3, QLatin1Char('0')).toInt();
    if (am || pm) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    const QTime time(h, m, s, ms);
    if (!time.isValid())
        return false;
    AResult = TDateTime(time.msecsSinceStartOfDay() / TDateTime::MSecsPerDay);
    return true;
}

bool TryTextToDateTime(const QString& AText, TDateTime& AResult)
{
    QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    if (t.size() > 10 && t[4] == QLatin1Char('-') && (t[10] == QLatin1Char('T') || t[10] == QLatin1Char('t')))
        return TDateTime::TryFromIsoText(t, AResult);
    const int space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        if (t.contains(QLatin1Char(':')))
            return TryTextToTime(t, AResult);
        return TryTextToDate(t, AResult);
    }
    TDateTime date, time;
    if (!TryTextToDate(t.left(space), date) || !TryTextToTime(t.mid(space + 1), time))
        return false;
    AResult = TDateTime(date.Value() >= 0 ? date.Value() + time.Value() : date.Value() - time.Value());
    return true;
}

QString FloatToText(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(AValue, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    QString mantissa = e >= 0 ? text.left(e) : text;
    mantissa.replace(QLatin1Char('.'), TScriptFormatSettings::Global().DecimalSeparator);
    if (e < 0)
        return mantissa;
    QString exp = text.mid(e + 1);
    bool negative = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || negative)
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exp;
}

QString DateToText(double AValue) { return FormatDateTime(TScriptFormatSettings::Global().ShortDateFormat, AValue); }

QString TimeToText(double AValue) { return FormatDateTime(TScriptFormatSettings::Global().LongTimeFormat, AValue); }

QString DateTimeToText(double AValue)
{
    const TDateTime dt(CheckedDate(AValue));
    if (dt.TimeOnly().Value() == 0.0)
        return DateToText(AValue);
    if (dt.DateOnly().Value() == 0.0)
        return TimeToText(AValue);
    return DateToText(AValue) + QLatin1Char(' ') + TimeToText(AValue);
}

double CheckedDate(double AValue)
{
    // 0001-01-01 and 9999-12-31 23:59:59.999 as day counts.
    if (!std::isfinite(AValue) || AValue < -693593.0 || AValue >= 2958466.0)
        throw ScriptRuntimeError(QStringLiteral("Invalid date value: %1").arg(FloatToText(AValue)));
    return AValue;
}

QString FormatDateTime(const QString& AFormat, double AValue)
{
    const TDateTime dt(CheckedDate(AValue));
    const QDate date = dt.DatePart();
    const QTime time = dt.TimePart();
    const TScriptFormatSettings& fs = TScriptFormatSettings::Global();
    const QLocale locale = ScriptLocale();
    // An "am/pm" anywhere switches the hours to the 12-hour clock.
    const bool twelve = AFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                        || AFormat.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    const QString f = AFormat.isEmpty() ? QStringLiteral("c") : AFormat;
    bool lastWasHour = false;
    int i = 0;
    const int n = f.size();
    auto count = [&](QChar c) {
        int k = 0;
        while (i + k < n && f[i + k].toLower() == c)
            ++k;
        return k;
    };
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                if (f[i].isUpper())
                    out = out.left(out.size() - 2) + (time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
                i += 5;
                continue;
            }
            if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                i += 3;
                continue;
            }
        }
        int k = 1;
        bool hour = false;
        if (lc == QLatin1Char('d')) {
            k = count(QLatin1Char('d'));
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += pad(date.day(), 2);
            else if (k == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (k == 5)
                out += DateToText(AValue);
            else {
                out += locale.toString(date, QLocale::LongFormat);
                k = std::min(k, 6);
            }
        } else if (lc == QLatin1Char('m')) {
            k = count(QLatin1Char('m'));
            if (lastWasHour && k <= 2)
                out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            else if (k == 1)
                out += QString::number(date.month());
            else if (k == 2)
                out += pad(date.month(), 2);
            else if (k == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
                k = std::min(k, 4);
            }
        } else if (lc == QLatin1Char('y')) {
            k = count(QLatin1Char('y'));
            out += k <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        } else if (lc == QLatin1Char('h')) {
            k = count(QLatin1Char('h'));
            int h = time.hour();
            if (twelve) {
                h = h % 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : pad(h, 2);
            k = std::min(k, 2);
            hour = true;
        } else if (lc == QLatin1Char('n')) {
            k = count(QLatin1Char('n'));
            out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('s')) {
            k = count(QLatin1Char('s'));
            out += k == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('z')) {
            k = count(QLatin1Char('z'));
            out += k >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            k = k >= 3 ? 3 : 1;
        } else if (lc == QLatin1Char('t')) {
            k = count(QLatin1Char('t'));
            out += k == 1 ? FormatDateTime(QStringLiteral("hh:nn"), AValue) : TimeToText(AValue);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('c')) {
            out += DateTimeToText(AValue);
        } else if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
        } else if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            hour = lastWasHour;
        } else {
            out += c;
            hour = lastWasHour && c == QLatin1Char(' ') ? false : false;
        }
        lastWasHour = hour;
        i += k;
    }
    return out;
}

QString FormatFloat(const QString& AFormat, double AValue)
{
    if (AFormat.isEmpty())
        return FloatToText(AValue);
    if (!std::isfinite(AValue))
        return FloatToText(AValue);
    // Sections: positive;negative;zero.
    QStringList sections;
    {
        QString current;
        QChar quote;
        for (QChar c : AFormat) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                current += c;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                current += c;
            } else if (c == QLatin1Char(';')) {
                sections << current;
                current.clear();
            } else {
                current += c;
            }
        }
        sections << current;
    }
    QString section = sections[0];
    bool useSign = true;
    if (AValue < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        useSign = false;
    }
    if (AValue == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];

    QString prefix, suffix;
    int intZeros = 0, intHashes = 0, decZeros = 0, decHashes = 0, expDigits = 0;
    bool point = false, group = false, seenDigit = false, scientific = false, expPlus = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = section.indexOf(c, i + 1);
            const QString lit = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (seenDigit ? suffix : prefix) += lit;
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (scientific) {
                ++expDigits;
            } else {
                seenDigit = true;
                if (!suffix.isEmpty()) // digits after a literal: keep the literal in place of nothing
                    suffix.clear();
                if (point)
                    (c == QLatin1Char('0') ? decZeros : decHashes)++;
                else
                    (c == QLatin1Char('0') ? intZeros : intHashes)++;
            }
        } else if (c == QLatin1Char('.') && !point && !scientific) {
            point = true;
            seenDigit = true;
        } else if (c == QLatin1Char(',') && !point && !scientific) {
            group = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigit && i + 1 < section.size()
                   && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-')))
        {
            scientific = true;
            expPlus = section[i + 1] == QLatin1Char('+');
            ++i;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    if (!seenDigit)
        return prefix + suffix;
    const int maxDec = decZeros + decHashes;
    double value = std::fabs(AValue);
    QString body;
    if (scientific) {
        int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(value)));
        const int intDigits = std::max(1, intZeros + intHashes);
        exponent -= intDigits - 1;
        double mant = value / std::pow(10.0, exponent);
        QString m = QString::number(mant, 'f', maxDec);
        if (m.startsWith(QString::number(std::pow(10.0, intDigits), 'f', 0))) { // rounding carried a digit
            ++exponent;
            m = QString::number(value / std::pow(10.0, exponent), 'f', maxDec);
        }
        const int dot = m.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? m : m.left(dot), frac = dot < 0 ? QString() : m.mid(dot + 1);
        while (frac.size() > decZeros && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        body = whole + (frac.isEmpty() ? QString() : TScriptFormatSettings::Global().DecimalSeparator + frac);
        QString e = QString::number(std::abs(exponent)).rightJustified(std::max(1, expDigits), QLatin1Char('0'));
        body +=
            QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString())) + e;
    } else {
        // Half away from zero, as the display rounding does.
        const double scale = std::pow(10.0, maxDec);
        double rounded = std::round(value * scale) / scale;
        if (maxDec > 15)
            rounded = value;
        QString text = QString::number(rounded, 'f', std::min(maxDec, 15));
        const int dot = text.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? text : text.left(dot), frac = dot < 0 ? QString() : text.mid(dot + 1);
        while (frac.size() > decZeros && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        if (whole == QLatin1String("0") && intZeros == 0)
            whole.clear();
        while (whole.size() < intZeros)
            whole.prepend(QLatin1Char('0'));
        if (group)
            whole = GroupDigits(whole);
        body = whole + (frac.isEmpty() ? QString() : TScriptFormatSettings::Global().DecimalSeparator + frac);
        bool nonZero = false;
        for (QChar c : body)
            if (c.isDigit() && c != QLatin1Char('0'))
                nonZero = true;
        if (!nonZero)
            useSign = useSign && false;
    }
    return (AValue < 0 && useSign ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

QString Format(const QString& AFormat, const TScriptArray& AArgs)
{
    QString out;
    int argIndex = 0;
    const int n = AFormat.size();
    auto fail = [&]() -> EScriptError {
        return ScriptRuntimeError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(AFormat.left(60)));
    };
    auto nextArg = [&]() -> const TScriptVariant& {
        if (argIndex >= AArgs.size())
            throw fail();
        return AArgs[argIndex++];
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = AFormat[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            throw fail();
        if (AFormat[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        auto readNumber = [&](int& AValue) -> bool {
            if (i < n && AFormat[i] == QLatin1Char('*')) {
                AValue = static_cast<int>(nextArg().AsInteger());
                ++i;
                return true;
            }
            bool any = false;
            AValue = 0;
            while (i < n && AFormat[i].isDigit()) {
                AValue = std::min(AValue * 10 + AFormat[i].digitValue(), 4096);
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        const int start = i;
        if (readNumber(number) && i < n && AFormat[i] == QLatin1Char(':')) {
            argIndex = number;
            ++i;
        } else {
            i = start;
        }
        bool left = false;
        if (i < n && AFormat[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0, precision = -1;
        readNumber(width);
        if (i < n && AFormat[i] == QLatin1Char('.')) {
            ++i;
            readNumber(precision);
        }
        if (i >= n)
            throw fail();
        const QChar type = AFormat[i].toLower();
        const TScriptVariant& arg = nextArg();
        QString text;
        const bool isInt = arg.Type() == TScriptVariant::TType::Integer || arg.Type() == TScriptVariant::TType::Boolean;
        if (type == QLatin1Char('d') || type == QLatin1Char('u')) {
            if (!isInt)
                throw fail();
            const qint64 v = arg.AsInteger();
            text = QString::number(v < 0 ? -(v + 1) + quint64(1) : static_cast<quint64>(v));
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            if (v < 0)
                text.prepend(QLatin1Char('-'));
        } else if (type == QLatin1Char('x')) {
            if (!isInt)
                throw fail();
            text = QString::number(static_cast<quint64>(arg.AsInteger()), 16).toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
        } else if (type == QLatin1Char('s')) {
            text = arg.AsString();
            if (precision >= 0)
                text = text.left(precision);
        } else if (type == QLatin1Char('f') || type == QLatin1Char('n') || type == QLatin1Char('m')) {
            if (!arg.IsNumeric() && arg.Type() != TScriptVariant::TType::Date)
                throw fail();
            const int decimals = std::min(precision < 0 ? 2 : precision, 18);
            text = FixedText(arg.AsDouble(), decimals, type != QLatin1Char('f'));
            if (type == QLatin1Char('m'))
                text = text.startsWith(QLatin1Char('-')) ? QStringLiteral("-R$ ") + text.mid(1)
                                                         : QStringLiteral("R$ ") + text;
        } else if (type == QLatin1Char('e')) {
            if (!arg.IsNumeric())
                throw fail();
            const int digits = std::clamp(precision < 0 ? 15 : precision, 1, 18);
            QString t = QString::number(arg.AsDouble(), 'e', digits - 1).toUpper();
            const int e = t.indexOf(QLatin1Char('E'));
            QString exp = t.mid(e + 2).rightJustified(3, QLatin1Char('0'));
            text = t.left(e).replace(QLatin1Char('.'), TScriptFormatSettings::Global().DecimalSeparator)
                   + QLatin1Char('E') + t[e + 1] + exp;
        } else if (type == QLatin1Char('g')) {
            if (!arg.IsNumeric())
                throw fail();
            text = precision < 0 ? FloatToText(arg.AsDouble())
                                 : QString::number(arg.AsDouble(), 'g', std::clamp(precision, 1, 18))
                                       .replace(QLatin1Char('.'), TScriptFormatSettings::Global().DecimalSeparator);
        } else {
            throw fail();
        }
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

qint64 RoundToInteger(double AValue)
{
    if (!std::isfinite(AValue) || std::fabs(AValue) >= MaxInt64AsDouble)
        throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation: %1 is out of the integer range")
                                     .arg(FloatToText(AValue)));
    return static_cast<qint64>(std::nearbyint(AValue));
}

qint64 TruncToInteger(double AValue)
{
    if (!std::isfinite(AValue) || std::fabs(AValue) >= MaxInt64AsDouble)
        throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation: %1 is out of the integer range")
                                     .arg(FloatToText(AValue)));
    return static_cast<qint64>(std::trunc(AValue));
}

// ---------------------------------------------------------------------------------------------------------
// Operators

namespace {

[[noreturn]] void Overflow() { throw ScriptRuntimeError(QStringLiteral("Integer overflow")); }

bool IsTextLike(const TScriptVariant& A)
{
    return A.Type() == TScriptVariant::TType::String || A.Type() == TScriptVariant::TType::Unassigned;
}

} // namespace

TScriptVariant Add(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.Type() == TScriptVariant::TType::Integer && B.Type() == TScriptVariant::TType::Integer) {
        qint64 r;
        if (__builtin_add_overflow(A.RawInteger(), B.RawInteger(), &r))
            Overflow();
        return TScriptVariant(r);
    }
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    if (IsTextLike(A) && IsTextLike(B) && (A.IsString() || B.IsString()))
        return TScriptVariant(A.RawString() + B.RawString());
    const TNumber a = ToNumber(A), b = ToNumber(B);
    if (a.Kind == TNumber::Int && b.Kind == TNumber::Int) {
        qint64 r;
        if (__builtin_add_overflow(a.I, b.I, &r))
            Overflow();
        return TScriptVariant(r);
    }
    return RealResult(a.AsReal() + b.AsReal(), a.Kind == TNumber::Date || b.Kind == TNumber::Date);
}

TScriptVariant Subtract(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const TNumber a = ToNumber(A), b = ToNumber(B);
    if (a.Kind == TNumber::Int && b.Kind == TNumber::Int) {
        qint64 r;
        if (__builtin_sub_overflow(a.I, b.I, &r))
            Overflow();
        return TScriptVariant(r);
    }
    return RealResult(a.AsReal() - b.AsReal(), a.Kind == TNumber::Date && b.Kind != TNumber::Date);
}

TScriptVariant Multiply(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const TNumber a = ToNumber(A), b = ToNumber(B);
    if (a.Kind == TNumber::Int && b.Kind == TNumber::Int) {
        qint64 r;
        if (__builtin_mul_overflow(a.I, b.I, &r))
            Overflow();
        return TScriptVariant(r);
    }
    return TScriptVariant(a.AsReal() * b.AsReal());
}

TScriptVariant Divide(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const double a = ToNumber(A).AsReal(), b = ToNumber(B).AsReal();
    if (b == 0.0)
        throw ScriptRuntimeError(QStringLiteral("Floating point division by zero"));
    return TScriptVariant(a / b);
}

TScriptVariant IntDivide(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const qint64 a = A.AsInteger(), b = B.AsInteger();
    if (b == 0)
        throw ScriptRuntimeError(QStringLiteral("Division by zero"));
    if (a == std::numeric_limits<qint64>::min() && b == -1)
        Overflow();
    return TScriptVariant(a / b);
}

TScriptVariant Modulus(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const qint64 a = A.AsInteger(), b = B.AsInteger();
    if (b == 0)
        throw ScriptRuntimeError(QStringLiteral("Division by zero"));
    if (b == -1)
        return TScriptVariant(qint64(0));
    return TScriptVariant(a % b);
}

TScriptVariant Negate(const TScriptVariant& A)
{
    if (A.IsNull())
        return A;
    const TNumber a = ToNumber(A);
    if (a.Kind == TNumber::Int) {
        if (a.I == std::numeric_limits<qint64>::min())
            Overflow();
        return TScriptVariant(-a.I);
    }
    return RealResult(-a.D, a.Kind == TNumber::Date);
}

TScriptVariant Not(const TScriptVariant& A)
{
    switch (A.Type()) {
    case TScriptVariant::TType::Boolean:
        return TScriptVariant(!A.RawBoolean());
    case TScriptVariant::TType::Null:
        return A;
    case TScriptVariant::TType::String: {
        bool b;
        const QString t = A.RawString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        {
            TryTextToBoolean(t, b);
            return TScriptVariant(!b);
        }
        return TScriptVariant(~A.AsInteger());
    }
    default:
        return TScriptVariant(~A.AsInteger());
    }
}

namespace {

bool IsLogical(const TScriptVariant& A)
{
    if (A.Type() == TScriptVariant::TType::Boolean)
        return true;
    if (A.IsString()) {
        const QString t = A.RawString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

template <typename TLogic, typename TBits>
TScriptVariant Logic(const TScriptVariant& A, const TScriptVariant& B, TLogic ALogic, TBits ABits)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    if (IsLogical(A) && IsLogical(B))
        return TScriptVariant(static_cast<bool>(ALogic(A.AsBoolean(), B.AsBoolean())));
    return TScriptVariant(static_cast<qint64>(ABits(A.AsInteger(), B.AsInteger())));
}

} // namespace

TScriptVariant And(const TScriptVariant& A, const TScriptVariant& B)
{
    return Logic(
        A, B, [](bool X, bool Y) { return X && Y; }, [](qint64 X, qint64 Y) { return X & Y; });
}

TScriptVariant Or(const TScriptVariant& A, const TScriptVariant& B)
{
    return Logic(
        A, B, [](bool X, bool Y) { return X || Y; }, [](qint64 X, qint64 Y) { return X | Y; });
}

TScriptVariant Xor(const TScriptVariant& A, const TScriptVariant& B)
{
    return Logic(
        A, B, [](bool X, bool Y) { return X != Y; }, [](qint64 X, qint64 Y) { return X ^ Y; });
}

TScriptVariant ShiftLeft(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const qint64 n = B.AsInteger();
    if (n < 0 || n > 63)
        return TScriptVariant(qint64(0));
    return TScriptVariant(static_cast<qint64>(static_cast<quint64>(A.AsInteger()) << n));
}

TScriptVariant ShiftRight(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const qint64 n = B.AsInteger();
    if (n < 0 || n > 63)
        return TScriptVariant(qint64(0));
    return TScriptVariant(static_cast<qint64>(static_cast<quint64>(A.AsInteger()) >> n));
}

namespace {

bool IsNumberLike(const TScriptVariant& A)
{
    switch (A.Type()) {
    case TScriptVariant::TType::Integer:
    case TScriptVariant::TType::Double:
    case TScriptVariant::TType::Date:
    case TScriptVariant::TType::Unassigned:
        return true;
    default:
        return false;
    }
}

int CompareNumbers(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.Type() == TScriptVariant::TType::Integer && B.Type() == TScriptVariant::TType::Integer)
        return A.RawInteger() < B.RawInteger() ? -1 : (A.RawInteger() > B.RawInteger() ? 1 : 0);
    return Sign(A.AsDouble(), B.AsDouble());
}

int CompareTexts(const QString& A, const QString& B)
{
    const int c = A.compare(B, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

bool TryCompare(const TScriptVariant& A, const TScriptVariant& B, int& AResult)
{
    using T = TScriptVariant::TType;
    if (A.IsNull() || B.IsNull())
        return false;
    if (A.Type() == T::Object || B.Type() == T::Object || A.Type() == T::Array || B.Type() == T::Array)
        InvalidOperation();
    if (A.IsString() && B.IsString()) {
        AResult = CompareTexts(A.RawString(), B.RawString());
        return true;
    }
    if (A.Type() == T::Boolean || B.Type() == T::Boolean) {
        // Booleans compare as truth values: a number counts as True when it is not zero.
        const TScriptVariant& other = A.Type() == T::Boolean ? B : A;
        bool ok = true, o = false;
        if (other.IsString())
            ok = TryTextToBoolean(other.RawString(), o);
        if (!ok) {
            AResult = CompareTexts(A.AsString(), B.AsString());
            return true;
        }
        const bool a = A.IsString() ? o : A.AsBoolean(), b = B.IsString() ? o : B.AsBoolean();
        AResult = a == b ? 0 : (a ? 1 : -1);
        return true;
    }
    if (IsNumberLike(A) && IsNumberLike(B)) {
        if ((A.IsUnassigned() && B.IsString()) || (B.IsUnassigned() && A.IsString())) {
            AResult = CompareTexts(A.AsString(), B.AsString());
            return true;
        }
        AResult = CompareNumbers(A, B);
        return true;
    }
    // A text against a number or a date: compared as numbers when the text is one, otherwise as texts.
    const TScriptVariant& text = A.IsString() ? A : B;
    const TScriptVariant& other = A.IsString() ? B : A;
    if (other.IsUnassigned()) {
        AResult = CompareTexts(A.AsString(), B.AsString());
        return true;
    }
    double d;
    bool ok = false;
    if (other.Type() == T::Date) {
        TDateTime dt;
        ok = TryTextToDateTime(text.RawString(), dt);
        d = dt.Value();
    }
    if (!ok)
        ok = TryTextToDouble(text.RawString(), d);
    if (!ok) {
        AResult = CompareTexts(A.AsString(), B.AsString());
        return true;
    }
    const double o = other.AsDouble();
    AResult = A.IsString() ? Sign(d, o) : Sign(o, d);
    return true;
}

bool Equal(const TScriptVariant& A, const TScriptVariant& B)
{
    using T = TScriptVariant::TType;
    if (A.Type() == T::Integer && B.Type() == T::Integer)
        return A.RawInteger() == B.RawInteger();
    if (A.IsNull() || B.IsNull())
        return A.IsNull() && B.IsNull();
    if (A.IsObject() || B.IsObject())
        return A.Instance() == B.Instance() && (A.IsObject() || A.IsUnassigned()) && (B.IsObject() || B.IsUnassigned());
    if (A.Type() == T::Array || B.Type() == T::Array)
        InvalidOperation();
    int c = 0;
    return TryCompare(A, B, c) && c == 0;
}

} // namespace ScriptOps
