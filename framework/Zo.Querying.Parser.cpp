/*
 * Turns each part of a query into the value of one URL parameter and back. On the way out a part
 * is copied into its JSON object, which EncodeParam makes into text; on the way in DecodeParam
 * gives that object, and its fields go into a new part bound to the query. A part with nothing to
 * send gives an empty string, and its key is then left out. Criterion values travel as text beside
 * a type name, so ValueFieldType, ValueToText and TextToValue must change together. The TQuerying
 * methods that create, write and read a whole query build on these conversions.
 */
#include "Zo.Querying.Parser.h"

#include "Zo.Functions.h"
#include "Zo.Hash.Base64.h"
#include "Zo.Querying.Impl.h"

#include <QByteArray>

#include <limits>

namespace {
// These names are part of the wire format and are compared exactly, case included. Changing one
// makes text written earlier read back as a different kind of value.
const QString FtString = QStringLiteral("ftString");
const QString FtInteger = QStringLiteral("ftInteger");
const QString FtFloat = QStringLiteral("ftFloat");
const QString FtDateTime = QStringLiteral("ftDateTime");
const QString FtBoolean = QStringLiteral("ftBoolean");

// Searches depth first and stops at the first criterion found. A tree made only of empty groups
// holds none. The condition must not be null.
bool HoldsCriteria(const std::shared_ptr<IQueryingCondition>& ACondition)
{
    if (!ACondition->GetItems().isEmpty())
        return true;
    for (const auto& child : ACondition->GetConditions())
        if (HoldsCriteria(child))
            return true;
    return false;
}

// Copies a node and then its children by recursion. It appends to the lists, so AObj must be new.
// Empty child groups are copied too, once the tree is sent at all.
void FillConditionObj(TQueryingConditionObj& AObj, const std::shared_ptr<IQueryingCondition>& ACondition)
{
    AObj.FLogic = ACondition->GetLogic();
    for (const auto& criteria : ACondition->GetItems()) {
        TQueryingConditionItemObj* item = AObj.Items()->Add();
        item->FField = criteria->GetField();
        // The type comes first, because ValueToText picks its format by it.
        item->FFieldType = TQueryingParser::ValueFieldType(criteria->GetValue());
        item->FValue = TQueryingParser::ValueToText(criteria->GetValue(), item->FFieldType);
        item->FRelation = criteria->GetRelation();
    }
    for (const auto& child : ACondition->GetConditions())
        FillConditionObj(*AObj.Conditions()->Add(), child);
}

// The reverse of FillConditionObj. Only the logic is overwritten while criteria and children are
// appended, so the caller passes a new condition. A value that does not convert throws out of the
// recursion and leaves the condition half filled; ParamsToCondition then never returns it, and the
// query keeps the condition it had.
void FillCondition(const std::shared_ptr<IQueryingCondition>& ACondition, const TQueryingConditionObj& AObj)
{
    ACondition->SetLogic(AObj.FLogic);
    for (const TQueryingConditionItemObj* item : *AObj.Items())
        ACondition->AddCriteria()
            ->SetField(item->FField)
            ->SetValue(TQueryingParser::TextToValue(item->FValue, item->FFieldType))
            ->SetRelation(item->FRelation);
    // The logic that AddCondition gives the child does not matter here, as the recursive call sets
    // it first.
    for (const TQueryingConditionObj* child : *AObj.Conditions())
        FillCondition(ACondition->AddCondition(), *child);
}
} // namespace

QString TQueryingParser::ErrorText(const QString& APrefix, const std::exception& AError)
{
    // Prefix and message are joined before the single arg() call, so a "%1" inside the message
    // stays as it is and is not filled in.
    return TQueryingConsts::DefaultErrorMsg().arg(APrefix + ExceptionMessage(AError));
}

QString TQueryingParser::EncodeText(const QString& AJson)
{
    // Base64 text may hold '+', '/' and '=', which have their own meaning in a URL. Percent
    // encoding makes them %2B, %2F and %3D, so a value cannot be mistaken for a key or cut in two.
    // The result is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(THashBase64::Encode(AJson).toUtf8().toPercentEncoding());
}

QString TQueryingParser::DecodeText(const QString& AValue)
{
    // The steps of EncodeText in reverse. Text without a '%' passes through unchanged, and '+' is
    // not turned into a space, so Base64 that was already percent-decoded is accepted as well.
    const QString base64 = QString::fromUtf8(QByteArray::fromPercentEncoding(AValue.toUtf8()));
    return THashBase64::Decode(base64);
}

// ---- values -------------------------------------------------------------------------------------

QString TQueryingParser::ValueFieldType(const QVariant& AValue)
{
    // The wire names the kind of the value, by the same rule the datasets use.
    switch (VariantFieldType(AValue)) {
    case ftInteger:
        return FtInteger;
    case ftFloat:
        return FtFloat;
    case ftDateTime:
        return FtDateTime;
    case ftBoolean:
        return FtBoolean;
    // A kind without a case of its own travels as text.
    default:
        return FtString;
    }
}

QString TQueryingParser::ValueToText(const QVariant& AValue, const QString& AFieldType, const QLocale& ALocale)
{
    // Tested before the type, since a null would otherwise convert to 0, false or an empty text
    // and look like a real value.
    if (!AValue.isValid() || AValue.isNull())
        return QStringLiteral("(variant)");
    // Normalize turns a Qt date or date-time into a TDateTime first, which is the type read from
    // the variant next.
    if (AFieldType == FtDateTime)
        return TQueryingValue::Normalize(AValue).value<TDateTime>().ToIsoText();
    if (AFieldType == FtBoolean)
        return BoolToText(AValue.toBool());
    if (AFieldType == FtInteger)
        return QString::number(AValue.toLongLong());
    if (AFieldType == FtFloat) {
        // Works on a copy because the argument is const. Without the option a locale may group
        // digits, as in "1,234,567.5".
        QLocale locale = ALocale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // At most 15 significant digits: 0.1 gives "0.1", and the sum 0.1 + 0.2 gives "0.3" rather
        // than 0.30000000000000004. The decimal sign follows the locale, so the reader must use
        // the same one.
        return locale.toString(AValue.toDouble(), 'g', 15);
    }
    return AValue.toString();
}

// The reverse of ValueToText. Text that is no valid integer, floating-point number or date-time
// throws EConvertError instead of giving a default. Spaces around the two kinds of number are
// ignored.
QVariant TQueryingParser::TextToValue(const QString& AText, const QString& AFieldType, const QLocale& ALocale)
{
    if (AFieldType == FtInteger) {
        // A 64-bit criterion travels as "ftInteger" too: read back whatever the writer wrote, as a 32-bit
        // value when it fits.
        bool ok = false;
        // ok also turns false for empty text and for numbers beyond 64 bits.
        const qint64 value = AText.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
        // 2147483647 comes back as an int, 2147483648 as a qint64.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return int(value);
        return value;
    }
    if (AFieldType == FtBoolean)
        return TextToBool(AText);
    if (AFieldType == FtFloat) {
        QLocale locale = ALocale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        bool ok = false;
        const double value = locale.toDouble(AText.trimmed(), &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
        return value;
    }
    if (AFieldType == FtDateTime) {
        TDateTime value;
        if (!TDateTime::TryFromIsoText(AText, value))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(AText));
        return QVariant::fromValue(value);
    }
    // "ftString" and unknown type names end here: the text is taken unchanged, so an unknown name
    // is no error.
    return AText;
}

// ---- parts to parameters ------------------------------------------------------------------------

QString TQueryingParser::ConditionToParams(const std::shared_ptr<IQueryingCondition>& ACondition)
{
    // Sent when the tree holds a criterion anywhere: a filter whose criteria all sit in nested groups
    // must not be dropped.
    if (!ACondition || !HoldsCriteria(ACondition))
        return {};
    TQueryingConditionObj obj;
    // An error while copying the tree leaves as the exception type of the parser, with "Encoding,
    // " before its message. EncodeParam runs outside this block, so its exceptions pass unchanged.
    try {
        FillConditionObj(obj, ACondition);
    } catch (const std::exception& e) {
        throw EQueryingInvalidParamStringException(ErrorText(QStringLiteral("Encoding, "), e));
    }
    return EncodeParam(obj);
}

QString TQueryingParser::SortToParams(const std::shared_ptr<IQueryingSort>& ASort)
{
    if (!ASort || ASort->GetItems().isEmpty())
        return {};
    TQueryingSortObj obj;
    for (const auto& item : ASort->GetItems()) {
        TQueryingSortItemObj* itemObj = obj.Items()->Add();
        itemObj->FField = item->GetField();
        itemObj->FOrder = item->GetOrder();
    }
    return EncodeParam(obj);
}

// Limit 20 with offset 0 is sent; limit 0 with offset 40 is not.
QString TQueryingParser::PaginationToParams(const std::shared_ptr<IQueryingPagination>& APagination)
{
    // A page is asked for whenever there is a limit; offset 0 is the first page.
    if (!APagination || APagination->GetLimit() <= 0)
        return {};
    TQueryingPaginationObj obj;
    obj.FLimit = APagination->GetLimit();
    obj.FOffset = APagination->GetOffset();
    return EncodeParam(obj);
}

QString TQueryingParser::OptionsToParams(const std::shared_ptr<IQueryingOptions>& AOptions)
{
    if (!AOptions || (!AOptions->GetLoadBlobs() && !AOptions->GetLoadDetails()))
        return {};
    TQueryingOptionsObj obj;
    obj.FLoadBlobs = AOptions->GetLoadBlobs();
    obj.FLoadDetails = AOptions->GetLoadDetails();
    return EncodeParam(obj);
}

// ---- parameters to parts ------------------------------------------------------------------------

std::shared_ptr<IQueryingCondition> TQueryingParser::ParamsToCondition(const std::shared_ptr<IQuerying>& AQuerying,
                                                                       const QString& AParams)
{
    // A root condition, hence no parent. It is returned as created when DecodeParam gives no
    // object, so the caller gets a usable condition either way; the three methods below follow the
    // same pattern.
    std::shared_ptr<IQueryingCondition> condition = TQueryingCondition::New(AQuerying, nullptr);
    if (const std::unique_ptr<TQueryingConditionObj> obj = DecodeParam<TQueryingConditionObj>(AParams))
        FillCondition(condition, *obj);
    return condition;
}

std::shared_ptr<IQueryingSort> TQueryingParser::ParamsToSort(const std::shared_ptr<IQuerying>& AQuerying,
                                                             const QString& AParams)
{
    std::shared_ptr<IQueryingSort> sort = TQueryingSort::New(AQuerying);
    // The decoded object lives until the end of the if statement, so the items it owns stay valid
    // throughout the loop.
    if (const std::unique_ptr<TQueryingSortObj> obj = DecodeParam<TQueryingSortObj>(AParams))
        for (const TQueryingSortItemObj* item : *obj->Items())
            sort->AddItem(item->FField, item->FOrder);
    return sort;
}

std::shared_ptr<IQueryingPagination> TQueryingParser::ParamsToPagination(const std::shared_ptr<IQuerying>& AQuerying,
                                                                         const QString& AParams)
{
    // Without a decoded object limit and offset stay 0, which asks for no page.
    std::shared_ptr<IQueryingPagination> pagination = TQueryingPagination::New(AQuerying);
    if (const std::unique_ptr<TQueryingPaginationObj> obj = DecodeParam<TQueryingPaginationObj>(AParams))
        pagination->SetLimit(obj->FLimit)->SetOffset(obj->FOffset);
    return pagination;
}

std::shared_ptr<IQueryingOptions> TQueryingParser::ParamsToOptions(const std::shared_ptr<IQuerying>& AQuerying,
                                                                   const QString& AParams)
{
    std::shared_ptr<IQueryingOptions> options = TQueryingOptions::New(AQuerying);
    // Both flags are replaced together, so a false LoadBlobs in the text turns off the default of
    // a new part.
    if (const std::unique_ptr<TQueryingOptionsObj> obj = DecodeParam<TQueryingOptionsObj>(AParams))
        options->SetLoadBlobs(obj->FLoadBlobs)->SetLoadDetails(obj->FLoadDetails);
    return options;
}

// ---- the whole query ----------------------------------------------------------------------------

std::shared_ptr<IQuerying> TQuerying::New(const QString& AParams)
{
    // The shared owner must exist before the parts, as each is handed the query, and before
    // FromParams, which calls shared_from_this. All four parts are created first, so those the
    // text does not name keep their defaults.
    auto querying = std::make_shared<TQuerying>();
    querying->FCondition = TQueryingCondition::New(querying, nullptr);
    querying->FSort = TQueryingSort::New(querying);
    querying->FPagination = TQueryingPagination::New(querying);
    querying->FOptions = TQueryingOptions::New(querying);
    querying->FromParams(AParams);
    return querying;
}

std::shared_ptr<IQuerying> TQuerying::New(const QString& AConditionParam, const QString& ASortParam,
                                          const QString& APaginationParam, const QString& AOptionsParam)
{
    // Each argument is the bare value, without its "condition=" or other key. If one fails to
    // decode, the exception leaves before the query is returned.
    auto querying = std::make_shared<TQuerying>();
    querying->FCondition = TQueryingParser::ParamsToCondition(querying, AConditionParam);
    querying->FSort = TQueryingParser::ParamsToSort(querying, ASortParam);
    querying->FPagination = TQueryingParser::ParamsToPagination(querying, APaginationParam);
    querying->FOptions = TQueryingParser::ParamsToOptions(querying, AOptionsParam);
    return querying;
}

QString TQuerying::BuildConditionParamValue() const { return TQueryingParser::ConditionToParams(FCondition); }

QString TQuerying::BuildSortParamValue() const { return TQueryingParser::SortToParams(FSort); }

QString TQuerying::BuildPaginationParamValue() const { return TQueryingParser::PaginationToParams(FPagination); }

QString TQuerying::BuildOptionsParamValue() const { return TQueryingParser::OptionsToParams(FOptions); }

// The keys come in a fixed order. A new query with only its limit set to 20 gives
// "pagination=...&options=...": it has no criterion and no sort item, while its options are sent
// because blobs are on by default.
QString TQuerying::ToParams() const
{
    const QList<QPair<QString, QString>> parts{
        {TQueryingConsts::ConditionKeyTag(), BuildConditionParamValue()},
        {TQueryingConsts::SortKeyTag(), BuildSortParamValue()},
        {TQueryingConsts::PaginationKeyTag(), BuildPaginationParamValue()},
        {TQueryingConsts::OptionsKeyTag(), BuildOptionsParamValue()},
    };
    QString result;
    for (const auto& [key, value] : parts) {
        if (value.isEmpty())
            continue;
        // Written before each part except the first one sent, so skipped parts leave no stray
        // separator.
        if (!result.isEmpty())
            result += TQueryingConsts::SeparatorChar();
        result += key + TQueryingConsts::EqualChar() + value;
    }
    return result;
}

// Pieces are applied one after another: of two with the same key the later wins, and when one
// throws, the parts replaced before it stay replaced.
std::shared_ptr<IQuerying> TQuerying::FromParams(const QString& AParams)
{
    // Needs a query owned by a shared_ptr. This pointer is what each new part receives as its
    // query.
    std::shared_ptr<IQuerying> self = shared_from_this();
    if (AParams.isEmpty())
        return self;
    for (const QString& piece : SplitText(TQueryingConsts::SeparatorChar().at(0), AParams, false)) {
        const qsizetype equal = piece.indexOf(TQueryingConsts::EqualChar());
        // Cut at the first '=' only, so Base64 padding that was not percent-encoded survives:
        // "sort=abc==" gives "abc==". A piece without '=' is taken whole as the value.
        const QString value = equal < 0 ? piece : piece.mid(equal + 1);
        // A key is matched as the beginning of the piece. A piece that matches none is skipped
        // without an error, so other parameters may stand in the same text.
        if (piece.startsWith(TQueryingConsts::ConditionKeyTag(), Qt::CaseInsensitive))
            FCondition = TQueryingParser::ParamsToCondition(self, value);
        else if (piece.startsWith(TQueryingConsts::SortKeyTag(), Qt::CaseInsensitive))
            FSort = TQueryingParser::ParamsToSort(self, value);
        else if (piece.startsWith(TQueryingConsts::PaginationKeyTag(), Qt::CaseInsensitive))
            FPagination = TQueryingParser::ParamsToPagination(self, value);
        else if (piece.startsWith(TQueryingConsts::OptionsKeyTag(), Qt::CaseSensitive))
            FOptions = TQueryingParser::ParamsToOptions(self, value);
    }
    return self;
}
