#pragma once

#include "Zo.DateTime.h"
#include "Zo.Script.Error.h"
#include "Zo.Script.Format.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TScriptClass;
class TScriptVariant;
using TScriptArray = QVector<TScriptVariant>;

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
    TScriptVariant(const QString& AValue) : FType(TType::String), FString(AValue) {}
    TScriptVariant(const char* AValue) : FType(TType::String), FString(QString::fromUtf8(AValue)) {}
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
    std::shared_ptr<void> FHeap;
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
