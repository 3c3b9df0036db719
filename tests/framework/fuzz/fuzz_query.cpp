// libFuzzer target: the query parameters, which the server side decodes and the client encodes. Two
// properties, chosen by the first byte:
// - a query tree built from the bytes survives the trip: decode(encode(tree)) describes the same tree;
// - any text handed to the decoder raises the layer's own exception (or the conversion error of a value
//   that does not convert), or yields a query that encodes back to text that decodes to the same query.
#include "Zo.Exception.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Querying.Exceptions.h"
#include "Zo.Querying.Impl.h"
#include "Zo.Querying.Parser.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class TBytes
{
public:
    TBytes(const std::uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
    bool AtEnd() const { return FPos >= FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    int Int()
    {
        int value = 0;
        for (int i = 0; i < 4; ++i)
            value = int(unsigned(value) << 8 | Byte());
        return value;
    }
    QString Text()
    {
        const size_t wanted = Byte() % 24;
        const size_t length = std::min(wanted, FSize - std::min(FPos, FSize));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(FData + FPos), qsizetype(length));
        FPos += length;
        return text;
    }

private:
    const std::uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// A value of each kind the wire carries, exactly representable in its text (floating-point values with
// 15 significant digits at most, date-times to the millisecond).
TQueryingValue Value(TBytes& ABytes)
{
    switch (ABytes.Byte() % 6) {
    case 0:
        return TQueryingValue(ABytes.Text());
    case 1:
        return TQueryingValue(ABytes.Int());
    case 2:
        return TQueryingValue(qint64(ABytes.Int()) * 1000003);
    case 3:
        return TQueryingValue(double(ABytes.Int()) / 1024.0);
    case 4:
        return TQueryingValue(ABytes.Byte() % 2 == 1);
    default:
        return TQueryingValue(TDateTime(40000.0 + double(ABytes.Int() % 100000) / 1024.0)); // 84375 ms steps
    }
}

void FillCondition(const std::shared_ptr<IQueryingCondition>& ACondition, TBytes& ABytes, int ADepth)
{
    ACondition->SetLogic(ABytes.Byte() % 2 ? TQueryingLogicEnum::IsOr : TQueryingLogicEnum::IsAnd);
    // The root always holds a criterion: a root without one is not sent at all.
    const int items = ADepth == 0 ? 1 + ABytes.Byte() % 3 : ABytes.Byte() % 3;
    for (int i = 0; i < items; ++i)
        ACondition->AddCriteria()
            ->SetField(ABytes.Text())
            ->SetValue(Value(ABytes))
            ->SetRelation(TQueryingRelationEnum(ABytes.Byte() % 9)); // the relations that carry a value
    const int children = ADepth < 4 ? ABytes.Byte() % 3 : 0;
    for (int i = 0; i < children; ++i)
        FillCondition(ACondition->AddCondition(), ABytes, ADepth + 1);
}

QString Describe(const std::shared_ptr<IQueryingCondition>& ACondition)
{
    const QLocale c = QLocale::c();
    QString text = ACondition->GetLogic() == TQueryingLogicEnum::IsOr ? QStringLiteral("or(") : QStringLiteral("and(");
    for (const auto& item : ACondition->GetItems()) {
        const QString type = TQueryingParser::ValueFieldType(item->GetValue());
        text += QStringLiteral("[%1|%2|%3|%4]")
                    .arg(item->GetField(), type, TQueryingParser::ValueToText(item->GetValue(), type, c))
                    .arg(int(item->GetRelation()));
    }
    for (const auto& child : ACondition->GetConditions())
        text += Describe(child);
    return text + QLatin1Char(')');
}

QString Describe(const std::shared_ptr<IQuerying>& AQuerying)
{
    QString text = Describe(AQuerying->GetCondition());
    for (const auto& item : AQuerying->GetSort()->GetItems())
        text += QStringLiteral(" sort[%1|%2]").arg(item->GetField()).arg(int(item->GetOrder()));
    text += QStringLiteral(" page %1,%2")
                .arg(AQuerying->GetPagination()->GetLimit())
                .arg(AQuerying->GetPagination()->GetOffset());
    text += QStringLiteral(" options %1%2")
                .arg(int(AQuerying->GetOptions()->GetLoadBlobs()))
                .arg(int(AQuerying->GetOptions()->GetLoadDetails()));
    return text;
}

[[noreturn]] void Mismatch(const char* AWhat, const QString& AExpected, const QString& AActual)
{
    std::fprintf(stderr, "%s\nexpected: %s\nactual:   %s\n", AWhat, qUtf8Printable(AExpected), qUtf8Printable(AActual));
    std::abort();
}

void RoundTripOfATree(TBytes& ABytes)
{
    const std::shared_ptr<IQuerying> query = TQuerying::New();
    FillCondition(query->GetCondition(), ABytes, 0);
    const int sorts = ABytes.Byte() % 3;
    for (int i = 0; i < sorts; ++i)
        query->GetSort()->AddItem(ABytes.Text(), ABytes.Byte() % 2 ? TQueryingSortEnum::Desc : TQueryingSortEnum::Asc);
    // Paging travels only with both numbers set, options only with a flag set.
    if (ABytes.Byte() % 2) {
        query->GetPagination()->SetLimit(1 + (ABytes.Int() & 0xFFFFF));
        query->GetPagination()->SetOffset(1 + (ABytes.Int() & 0xFFFFF));
    }
    const std::uint8_t flags = ABytes.Byte() % 3;
    query->GetOptions()->SetLoadBlobs(flags != 1);
    query->GetOptions()->SetLoadDetails(flags != 0);

    const QString params = query->ToParams();
    const std::shared_ptr<IQuerying> decoded = TQuerying::New(params);
    const QString expected = Describe(query);
    const QString actual = Describe(decoded);
    if (expected != actual)
        Mismatch("decode(encode(tree)) differs from the tree", expected, actual);
}

void DecodeOfAnyText(const std::uint8_t* AData, size_t ASize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    std::shared_ptr<IQuerying> query;
    try {
        query = TQuerying::New(text);
    } catch (const EQueryingInvalidParamStringException&) {
        return;
    } catch (const EConvertError&) {
        return;
    }
    const QString params = query->ToParams();
    const std::shared_ptr<IQuerying> again = TQuerying::New(params);
    // Options with both flags off are not sent, and a query without them starts with the new-query defaults
    // (blobs on): that is the wire's rule, so such a query comes back with its options switched off again.
    const std::shared_ptr<IQueryingOptions> options = query->GetOptions();
    if (!options->GetLoadBlobs() && !options->GetLoadDetails())
        again->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(false);
    if (again->ToParams() != params)
        Mismatch("a decoded query does not encode back", params, again->ToParams());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    static const bool registered = [] {
        RegisterFrameworkClasses();
        return true;
    }();
    (void)registered;
    if (ASize < 1)
        return 0;
    if (AData[0] % 2 == 0) {
        TBytes bytes(AData + 1, ASize - 1);
        RoundTripOfATree(bytes);
    } else {
        DecodeOfAnyText(AData + 1, ASize - 1);
    }
    return 0;
}
