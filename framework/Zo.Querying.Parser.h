#pragma once

#include "Zo.Json.Utils.h"
#include "Zo.Querying.Consts.h"
#include "Zo.Querying.Exceptions.h"
#include "Zo.Querying.Intf.h"
#include "Zo.Querying.Objects.h"

#include <QLocale>

// The wire form of a query's parts: each part is a JSON object, Base64-encoded (a CR LF after every 76
// characters) and then percent-encoded. The HTTP layer percent-encodes the value once more when it
// sends it, so the server receives it encoded twice.
class TQueryingParser
{
public:
    // The encoded value of one part, or the empty text when that part is not sent.
    static QString ConditionToParams(const std::shared_ptr<IQueryingCondition>& ACondition);
    static QString SortToParams(const std::shared_ptr<IQueryingSort>& ASort);
    static QString PaginationToParams(const std::shared_ptr<IQueryingPagination>& APagination);
    static QString OptionsToParams(const std::shared_ptr<IQueryingOptions>& AOptions);

    // A new part of the query (with its defaults), filled from an encoded value (a blank value leaves
    // the defaults).
    static std::shared_ptr<IQueryingCondition> ParamsToCondition(const std::shared_ptr<IQuerying>& AQuerying,
                                                                 const QString& AParams);
    static std::shared_ptr<IQueryingSort> ParamsToSort(const std::shared_ptr<IQuerying>& AQuerying,
                                                       const QString& AParams);
    static std::shared_ptr<IQueryingPagination> ParamsToPagination(const std::shared_ptr<IQuerying>& AQuerying,
                                                                   const QString& AParams);
    static std::shared_ptr<IQueryingOptions> ParamsToOptions(const std::shared_ptr<IQuerying>& AQuerying,
                                                             const QString& AParams);

    // JSON, then Base64, then percent-encoding; errors raise EQueryingInvalidParamStringException.
    template <class T>
    static QString EncodeParam(const T& AObject)
    {
        try {
            return EncodeText(TJsonUtils::SaveObjectToString(AObject));
        } catch (const std::exception& e) {
            throw EQueryingInvalidParamStringException(ErrorText(QStringLiteral("Encoding, "), e));
        }
    }
    // The reverse; null when the value holds no JSON.
    template <class T>
    static std::unique_ptr<T> DecodeParam(const QString& AValue)
    {
        try {
            return TJsonUtils::LoadObjectFromString<T>(DecodeText(AValue));
        } catch (const std::exception& e) {
            throw EQueryingInvalidParamStringException(ErrorText(QStringLiteral("Decoding, "), e));
        }
    }

    // How a criterion's value travels: the dataset field type name of the value ("ftString",
    // "ftInteger", "ftFloat", "ftDateTime", "ftBoolean") and its text for that type. Floating-point
    // values use the decimal separator of ALocale (the user's regional settings by default).
    static QString ValueFieldType(const QVariant& AValue);
    static QString ValueToText(const QVariant& AValue, const QString& AFieldType, const QLocale& ALocale = QLocale());
    // The value back from its text; raises EConvertError for a text that does not convert.
    static QVariant TextToValue(const QString& AText, const QString& AFieldType, const QLocale& ALocale = QLocale());

private:
    static QString EncodeText(const QString& AJson);
    static QString DecodeText(const QString& AValue);
    static QString ErrorText(const QString& APrefix, const std::exception& AError);
};
