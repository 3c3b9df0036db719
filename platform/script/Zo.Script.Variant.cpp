/*
 * Implements the value type of a script engine: tagged variants, their conversions to and from
 * native and Qt types, the operators over them, and a memory budget for the texts they hold.
 * Arithmetic operators first let Null pass through, then reduce the operands to an integer, real
 * or date view; the logical and shift operators go through the As conversions instead. Text is
 * charged to the budget of the innermost scope open on the current thread. A charge lives as long
 * as its last holder and keeps the budget alive with it. Failures are reported by throwing
 * EScriptError.
 */
#include "Zo.Script.Variant.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// This literal has no exact double and rounds up to 2^63, one past the largest qint64. Range
// checks therefore have to use >=; with > the value 2^63 would get through and the cast to qint64
// would be undefined.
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

// Integer text is tried before real text, so whole numbers stay in exact integer arithmetic. True
// counts as -1 and Unassigned as 0. Null ends in InvalidOperation here, so the operators must deal
// with Null before they call this. Date text is not tried, unlike in AsDouble.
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

// Accepts the words true and false in any case with blanks around them, then any text that reads
// as a number, where nonzero means True. When it returns false, AResult has not been written.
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

// Head of a per-thread chain of open scopes, linked through FPrevious. Only the innermost scope is
// consulted for charges.
thread_local TScriptValueBudget::TScope* CurrentValueScope = nullptr;

// Whole megabyte amounts are shown without decimals and others with one: 67108864 bytes gives "64
// MB", 1572864 gives "1,5 MB". Below 1048576 bytes the plain byte count is shown.
QString ValueBudgetMessage(qint64 AMaxBytes)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    constexpr double MiB = 1024.0 * 1024.0;
    const double megabytes = static_cast<double>(AMaxBytes) / MiB;
    const QString amount =
        megabytes >= 1.0
            ? QStringLiteral("%1 MB").arg(brazil.toString(megabytes, 'f', megabytes == std::floor(megabytes) ? 0 : 1))
            : QStringLiteral("%1 bytes").arg(brazil.toString(AMaxBytes));
    return QString::fromUtf8("O script foi interrompido: os valores que ele mantém passariam de %1, o limite de "
                             "memória de uma execução.")
        .arg(amount);
}

} // namespace

// ---- the budget of the values of a run

struct TScriptValueBudget::TStringCharge
{
    // A strong reference, so the budget is still there when the last text holding this charge
    // dies, even if the scope that created it has already closed.
    std::shared_ptr<TScriptValueBudget> Budget;
    const void* Buffer = nullptr;
    qint64 Bytes = 0;
    ~TStringCharge() { Budget->ReleaseString(Buffer, Bytes); }
};

// Filling the budget exactly is allowed: with a limit of 100 and 60 in use, 40 passes and 41
// throws. Subtracting from the limit avoids the overflow that adding a huge ABytes to the current
// total could cause.
void TScriptValueBudget::CheckRoom(qint64 ABytes) const
{
    if (ABytes > FMaxBytes - Bytes())
        throw EScriptError(EScriptError::TKind::Aborted, ValueBudgetMessage(FMaxBytes));
}

// The returned handle points to nothing, so testing it as a pointer gives false; its worth is in
// the deleter, which shared_ptr runs even for a null pointer. The bytes go back when the last copy
// of the handle is dropped. The captured self keeps the budget alive until then.
std::shared_ptr<void> TScriptValueBudget::Charge(qint64 ABytes)
{
    CheckRoom(ABytes);
    FBytes.fetch_add(ABytes, std::memory_order_relaxed);
    std::shared_ptr<TScriptValueBudget> self = shared_from_this();
    return std::shared_ptr<void>(nullptr, [self, ABytes](void*) { self->Release(ABytes); });
}

std::shared_ptr<void> TScriptValueBudget::ChargeString(const QString& AText)
{
    // A buffer is named by where its characters stand, which every copy of the text shares; a text that
    // owns no buffer (a literal) is not charged.
    const QString::DataPointer& data = AText.data_ptr();
    if (!data.isMutable())
        return {};
    const void* buffer = data.data();
    // Looking up and inserting happen under one lock, so two threads charging the same buffer
    // cannot both add its bytes.
    const std::lock_guard<std::mutex> lock(FStringsLock);
    // A living charge is shared, so many variants over one buffer cost its size once. An expired
    // entry falls through and is overwritten by the insert below.
    if (const auto it = FStrings.constFind(buffer); it != FStrings.constEnd())
        if (std::shared_ptr<TStringCharge> held = it->lock())
            return held;
    // Counts the allocated capacity rather than the text length, plus the terminator and the array
    // header. A capacity of 100 characters costs 101 * 2 = 202 bytes plus the header.
    const qint64 bytes =
        static_cast<qint64>(std::max(data.constAllocatedCapacity(), AText.size()) + 1) * qint64(sizeof(QChar))
        + qint64(sizeof(QArrayData));
    // Has to come before the charge is built and counted: if it throws, neither the total nor the
    // map has changed.
    CheckRoom(bytes);
    auto charge = std::make_shared<TStringCharge>();
    charge->Budget = shared_from_this();
    charge->Buffer = buffer;
    charge->Bytes = bytes;
    FBytes.fetch_add(bytes, std::memory_order_relaxed);
    FStrings.insert(buffer, charge);
    return charge;
}

// Runs from the destructor of a charge, when the weak entry pointing to it has already expired.
// That is how expired() tells its own stale entry from one that a newer charge has taken over,
// which must stay. The bytes are given back in both cases, since each charge added its own.
void TScriptValueBudget::ReleaseString(const void* ABuffer, qint64 ABytes)
{
    {
        const std::lock_guard<std::mutex> lock(FStringsLock);
        // A new charge of the same buffer may have taken the entry since this one's last holder went.
        if (const auto it = FStrings.find(ABuffer); it != FStrings.end() && it->expired())
            FStrings.erase(it);
    }
    Release(ABytes);
}

// Asking for the current budget may create it, as Budget() builds it on first use. The result is
// null when no scope is open on this thread or the innermost one has no positive limit.
TScriptValueBudget* TScriptValueBudget::Current() { return CurrentValueScope ? CurrentValueScope->Budget() : nullptr; }

// Scopes nest like a stack: the constructor pushes and the destructor restores the previous one,
// so they must end in reverse order on the thread that opened them. An inner scope has its own
// budget and does not draw on the outer one.
TScriptValueBudget::TScope::TScope(qint64 AMaxBytes) : FMaxBytes(AMaxBytes), FPrevious(CurrentValueScope)
{
    CurrentValueScope = this;
}

TScriptValueBudget::TScope::~TScope() { CurrentValueScope = FPrevious; }

TScriptValueBudget* TScriptValueBudget::TScope::Budget()
{
    // Most runs (a row's script over short texts) never make a value worth charging.
    if (!FBudget && FMaxBytes > 0)
        FBudget = std::make_shared<TScriptValueBudget>(FMaxBytes);
    return FBudget.get();
}

// ---- values

void TScriptVariant::ChargeText()
{
    // For a String, FHeap holds the charge of its buffer; for an Object it holds the owner and for
    // an Array the items. If the budget is exhausted, ChargeString throws before FHeap is
    // assigned.
    if (TScriptValueBudget* budget = TScriptValueBudget::Current())
        FHeap = budget->ChargeString(FString);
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

// The variant keeps the instance alive only through AOwner. With an empty AOwner, the caller must
// make sure that the instance outlives the variant.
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

// Adopts the given storage instead of making its own, so variants built from the same pointer see
// the same items. A null pointer is accepted and reads as an empty array through RawArray.
TScriptVariant TScriptVariant::Array(std::shared_ptr<TScriptArray> AItems)
{
    TScriptVariant v;
    v.FType = TType::Array;
    v.FHeap = std::move(AItems);
    return v;
}

// The cast relies on both Array factories storing a TScriptArray in FHeap. A variant of another
// type yields a shared static empty array rather than an error, so callers that care must check
// the type first.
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

// Always throws, which is why the As methods can end with this call and no return value. Only the
// first 60 characters of a text are quoted, to keep the message short.
void TScriptVariant::CannotConvert(TType ATo) const
{
    QString text =
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(), TypeName(ATo));
    if (FType == TType::String)
        text += QStringLiteral(": '%1'").arg(FString.left(60));
    throw ConvertError(text);
}

// Null, Object and Array have no truth value and throw, while Unassigned is False. Text follows
// TryTextToBoolean, so numeric text works as well as the two words.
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
        // Integer text is read directly first, because going through double loses digits above
        // 2^53: 9007199254740993 would become 9007199254740992. Only text that is not an integer
        // is read as a real and rounded.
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
        // A number is tried before a date, the reverse of AsDateTime. Text that both parsers
        // accept is therefore read differently by the two methods.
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

// The one As conversion here that accepts Null, which becomes an empty text just like Unassigned.
// Object and Array still throw.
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

// Numbers are taken as the day value of the date. Boolean is refused here, although AsDouble
// accepts it.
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

// Unassigned and Null both become an invalid QVariant, so the difference is lost: FromQVariant
// turns either back into Null. A date passes CheckedDate before it leaves the engine.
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
    // These types get their ids when they are registered at run time, so they cannot be case
    // labels in the switch below.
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
        // Values above 9223372036854775807 do not fit in qint64 and would turn negative in the
        // cast. They become Double instead, at the cost of exact low digits.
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
    // QString arrives here along with every type not listed above. A type that Qt cannot convert
    // to text ends up as an empty String, not as an error.
    return TScriptVariant(AValue.toString());
}

// ---------------------------------------------------------------------------------------------------------
// Rounding

namespace ScriptOps {
// With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// NaN, infinities and magnitudes from 2^63 up throw, because casting them would be undefined. The
// bound is symmetric, so -2^63 is refused too.
qint64 RoundToInteger(double AValue)
{
    if (!std::isfinite(AValue) || std::fabs(AValue) >= MaxInt64AsDouble)
        throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation: %1 is out of the integer range")
                                     .arg(FloatToText(AValue)));
    return static_cast<qint64>(std::nearbyint(AValue));
}

// Same range rule as RoundToInteger, but the fraction is dropped towards zero: -2.7 gives -2.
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

// Null wins over everything, even text. Two texts are joined, so "1" + "2" is "12", while "1" + 2
// is converted and gives 3. Unassigned beside a String counts as text, but two Unassigned values
// add up to the integer 0. Integer overflow throws instead of switching to Double. A date on
// either side makes the result a Date.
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

// A date minus a number is a Date, but a date minus a date is a Double, the days between them.
// Text is always converted here: "10" - "4" gives 6.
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
    // A date factor loses its date type, as a multiplied date is just a number.
    return TScriptVariant(a.AsReal() * b.AsReal());
}

// The result is a Double even for whole operands: 6 / 3 gives 2.0. Both operands are converted
// before the zero test, so unreadable text is reported ahead of a zero divisor.
TScriptVariant Divide(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const double a = ToNumber(A).AsReal(), b = ToNumber(B).AsReal();
    if (b == 0.0)
        throw ScriptRuntimeError(QStringLiteral("Floating point division by zero"));
    return TScriptVariant(a / b);
}

// Operands are rounded to integers before dividing: 7.6 by 2 becomes 8 / 2 = 4, and a divisor of
// 0.4 becomes 0 and throws. The quotient is cut towards zero, so -7 by 2 gives -3.
TScriptVariant IntDivide(const TScriptVariant& A, const TScriptVariant& B)
{
    if (A.IsNull() || B.IsNull())
        return TScriptVariant::Null();
    const qint64 a = A.AsInteger(), b = B.AsInteger();
    if (b == 0)
        throw ScriptRuntimeError(QStringLiteral("Division by zero"));
    // The one quotient that does not fit: 2^63 is one more than the largest qint64, and the
    // division itself would be undefined.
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
    // The remainder by -1 is always 0, but computing it for the smallest qint64 is undefined in
    // C++. Otherwise the sign follows the dividend: -7 by 3 gives -1.
    if (b == -1)
        return TScriptVariant(qint64(0));
    return TScriptVariant(a % b);
}

// Booleans and integer text come out as Integer, so negating True gives 1. The smallest qint64 has
// no positive counterpart and throws.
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
        // Only the two words are negated logically. TryTextToBoolean would also take numeric text,
        // but that must go to the bitwise branch, where "5" gives ~5 = -6.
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

// The logical form is used only when both sides are Boolean or one of the words true and false.
// Otherwise both become integers and are combined bit by bit; True is -1, all bits set, so True
// And 6 gives 6. Null on either side gives Null, even for False And Null.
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
    // C++ leaves shifts by a negative count or by 64 and more undefined, so these give 0. The left
    // operand is not converted in that case, so it cannot raise a conversion error.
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
    // Shifting as unsigned fills with zeros from the left and does not keep the sign: -1 shifted
    // by 60 gives 15.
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

// Two integers are compared exactly, since above 2^53 neighbouring values can become the same
// double. Any other pair is compared as doubles.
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

// Returns false only when an operand is Null, meaning the two have no order; AResult is then left
// untouched. That test comes first, so Null against an Array is no error, while any other
// comparison with an Object or Array throws.
bool TryCompare(const TScriptVariant& A, const TScriptVariant& B, int& AResult)
{
    using T = TScriptVariant::TType;
    if (A.IsNull() || B.IsNull())
        return false;
    if (A.Type() == T::Object || B.Type() == T::Object || A.Type() == T::Array || B.Type() == T::Array)
        InvalidOperation();
    // Two texts are never read as numbers: "10" sorts before "9", although "10" against the number
    // 9 compares as greater.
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
        // At most one side can be a String here, as two Strings returned above, so o belongs to
        // whichever side is text. True ranks above False.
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
    // Exactly one side is a String at this point, since the earlier branches took every other
    // combination.
    const TScriptVariant& other = A.IsString() ? B : A;
    if (other.IsUnassigned()) {
        AResult = CompareTexts(A.AsString(), B.AsString());
        return true;
    }
    double d;
    bool ok = false;
    // Against a date, the text is tried as a date first and as a plain number only if that fails.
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
    // The operands go back in their original order, otherwise the sign would be reversed whenever
    // the text is on the right.
    AResult = A.IsString() ? Sign(d, o) : Sign(o, d);
    return true;
}

// Unlike TryCompare, this treats two Nulls as equal. Objects are equal when they have the same
// instance; the class is not compared. An Object against a type other than Object or Unassigned is
// simply unequal. An Array throws unless the other side is Null or an Object.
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
