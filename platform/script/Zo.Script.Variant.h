#pragma once

#include "Zo.DateTime.h"
#include "Zo.Script.Error.h"
#include "Zo.Script.Format.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

class TScriptClass;
class TScriptVariant;
using TScriptArray = QVector<TScriptVariant>;

// The bytes that the live values of one run hold (its long strings and the storage of its static arrays),
// against the run's limit. A value is charged when it is made and gives its bytes back when its last copy
// goes, also when that happens after the run or on another thread; the copies of one string share its
// buffer and count once. A text shorter than ChargedLength is not charged: what such texts can hold is
// bounded by the items of the arrays alive and by the size of the program.
class TScriptValueBudget : public std::enable_shared_from_this<TScriptValueBudget>
{
public:
    static constexpr qsizetype ChargedLength = 64;

    explicit TScriptValueBudget(qint64 AMaxBytes) : FMaxBytes(AMaxBytes) {}
    TScriptValueBudget(const TScriptValueBudget&) = delete;
    TScriptValueBudget& operator=(const TScriptValueBudget&) = delete;

    qint64 Bytes() const { return FBytes.load(std::memory_order_relaxed); }
    qint64 MaxBytes() const { return FMaxBytes; }

    // Charges ABytes until the returned holder goes; raises the aborted error that names the limit when
    // they would pass it (nothing is charged then).
    std::shared_ptr<void> Charge(qint64 ABytes);
    // The charge of a string's buffer: the one its copies already hold, else a new one; none for a text
    // that is not on the heap (a literal of the program).
    std::shared_ptr<void> ChargeString(const QString& AText);

    // The budget of the run going on on this thread (made at its first charge); null outside a run and
    // in a run without a budget.
    static TScriptValueBudget* Current();
    // A run on this thread for its life: values made meanwhile are charged to a budget of AMaxBytes (none
    // when 0), made when the first of them is; the run that was going on before is current again after.
    class TScope
    {
    public:
        explicit TScope(qint64 AMaxBytes);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

        TScriptValueBudget* Budget();

    private:
        qint64 FMaxBytes;
        std::shared_ptr<TScriptValueBudget> FBudget;
        TScope* FPrevious;
    };

private:
    struct TStringCharge;
    void CheckRoom(qint64 ABytes) const;
    void Release(qint64 ABytes) { FBytes.fetch_sub(ABytes, std::memory_order_relaxed); }
    void ReleaseString(const void* ABuffer, qint64 ABytes);

    const qint64 FMaxBytes;
    std::atomic<qint64> FBytes{0};
    std::mutex FStringsLock; // the charges of the strings are given back on whichever thread frees them
    QHash<const void*, std::weak_ptr<TStringCharge>> FStrings;
};

// The value type of the scripts: a variant with the conversion rules the scripts rely on. Dates are day
// counts since 1899-12-30 marked as dates, so that a consumer can tell a date from a number.
class TScriptVariant
{
public:
    enum class TType : quint8 { Unassigned, Null, Boolean, Integer, Double, Date, String, Object, Array };

    TScriptVariant() = default;
    TScriptVariant(bool AValue) : FType(TType::Boolean) { FData.B = AValue; }
    TScriptVariant(int AValue) : FType(TType::Integer) { FData.I = AValue; }
    TScriptVariant(qint64 AValue) : FType(TType::Integer) { FData.I = AValue; }
    TScriptVariant(double AValue) : FType(TType::Double) { FData.D = AValue; }
    TScriptVariant(const QString& AValue) : FType(TType::String), FString(AValue) { ChargeLongText(); }
    TScriptVariant(const char* AValue) : FType(TType::String), FString(QString::fromUtf8(AValue)) { ChargeLongText(); }
    TScriptVariant(TDateTime AValue) : FType(TType::Date) { FData.D = AValue.Value(); }
    TScriptVariant(TDate AValue) : FType(TType::Date) { FData.D = AValue.Value(); }
    TScriptVariant(TTime AValue) : FType(TType::Date) { FData.D = AValue.Value(); }

    static TScriptVariant Null();
    static TScriptVariant FromDate(double ADays);
    // An object of a registered class; AOwner keeps an object alive that the script itself created.
    static TScriptVariant Object(void* AInstance, const TScriptClass* AClass, std::shared_ptr<void> AOwner = {});
    static TScriptVariant Array(TScriptArray AItems);
    static TScriptVariant Array(std::shared_ptr<TScriptArray> AItems);

    TType Type() const { return FType; }
    bool IsUnassigned() const { return FType == TType::Unassigned; }
    bool IsNull() const { return FType == TType::Null; }
    bool IsNumeric() const { return FType == TType::Integer || FType == TType::Double; }
    bool IsString() const { return FType == TType::String; }
    bool IsObject() const { return FType == TType::Object; }

    // Raw access for the right type; no conversion.
    bool RawBoolean() const { return FData.B; }
    qint64 RawInteger() const { return FData.I; }
    double RawDouble() const { return FData.D; }
    const QString& RawString() const { return FString; }
    void* Instance() const { return FType == TType::Object ? FData.O.Instance : nullptr; }
    const TScriptClass* Class() const { return FType == TType::Object ? FData.O.Class : nullptr; }
    const std::shared_ptr<void>& Owner() const { return FHeap; }
    const TScriptArray& RawArray() const;

    // Conversions by the scripts' rules; each raises a run-time script error when the value cannot be
    // converted ("Could not convert variant of type (Null) into type (Integer)").
    bool AsBoolean() const;
    qint64 AsInteger() const;
    double AsDouble() const;
    QString AsString() const; // Null and Unassigned give ''
    TDateTime AsDateTime() const;

    // The name of the type as error messages write it.
    static QString TypeName(TType AType);
    QString TypeName() const { return TypeName(FType); }

    // Exchange with Qt values (datasets, cells). Dates go out as TDateTime.
    QVariant ToQVariant() const;
    static TScriptVariant FromQVariant(const QVariant& AValue);

private:
    [[noreturn]] void CannotConvert(TType ATo) const;
    // A long text made while a run goes on counts against the run's budget of values (see
    // TScriptValueBudget); its charge travels with the copies of the value.
    void ChargeLongText()
    {
        if (FString.size() >= TScriptValueBudget::ChargedLength)
            ChargeText();
    }
    void ChargeText();

    TType FType = TType::Unassigned;
    union
    {
        bool B;
        qint64 I;
        double D;
        struct
        {
            void* Instance;
            const TScriptClass* Class;
        } O;
    } FData{};
    QString FString;
    std::shared_ptr<void> FHeap; // an object's owner, an array's storage, or a long text's charge
};

// Conversions and operators on values, shared by the evaluator and the standard routines.
namespace ScriptOps {

// Rounds half to even, as the scripts' Round does; raises for values out of the integer range.
qint64 RoundToInteger(double AValue);
qint64 TruncToInteger(double AValue);

TScriptVariant Add(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Subtract(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Multiply(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Divide(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant IntDivide(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Modulus(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Negate(const TScriptVariant& A);
TScriptVariant Not(const TScriptVariant& A); // logical on a Boolean, bitwise on an integer
TScriptVariant And(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Or(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant Xor(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant ShiftLeft(const TScriptVariant& A, const TScriptVariant& B);
TScriptVariant ShiftRight(const TScriptVariant& A, const TScriptVariant& B);

bool Equal(const TScriptVariant& A, const TScriptVariant& B);
// <0, 0, >0; false when the two cannot be ordered (a Null on either side).
bool TryCompare(const TScriptVariant& A, const TScriptVariant& B, int& AResult);

} // namespace ScriptOps
