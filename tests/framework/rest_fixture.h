#pragma once

#include "TestSupport.TestServer.h"
#include "Zo.Exception.h"
#include "Zo.Http.Request.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"
#include "Zo.Rest.Message.h"
#include "Zo.RestClient.Exceptions.h"

// Stand-in of the program's request hooks: accept every status in the layer, then turn 400 and more
// into ERestClientRequestException (readable error body) or ETestHttpStatusException (anything else).
class ETestHttpStatusException : public Exception
{
public:
    ETestHttpStatusException(int AStatus, const QString& ABody)
        : Exception(QStringLiteral("Server response: %1").arg(ABody)), FStatus(AStatus)
    {}
    QString ClassName() const override { return QStringLiteral("ETestHttpStatusException"); }
    int FStatus;
};

inline void TestBeforeHook(THttpRequest& ARequest) { ARequest.RaiseExceptionOn500(false); }

inline void TestAfterHook(THttpRequest&, THttpResponse& AResponse)
{
    if (AResponse.StatusCode() < 400)
        return;
    TRestMessage message;
    if (message.TryLoadFromString(AResponse.Content()))
        throw ERestClientRequestException(message, AResponse.StatusCode());
    throw ETestHttpStatusException(AResponse.StatusCode(), AResponse.Content());
}

// The names of the headers that went out, in lower case and sorted.
inline QList<QByteArray> SentHeaderNames(const TReceivedRequest& ARequest)
{
    QList<QByteArray> names;
    for (const auto& header : ARequest.Headers)
        names << header.first.toLower();
    std::sort(names.begin(), names.end());
    return names;
}

// A small record with a nested list, as the record windows use them.
class TPartnerPhoneDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerPhoneDto)
    Q_PROPERTY(QString Phone MEMBER FPhone)

public:
    QString FPhone;
};

class TPartnerDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(double Credit MEMBER FCredit)
    Q_PROPERTY(TObjectListBase* Phones READ Phones)

public:
    TObjectList<TPartnerPhoneDto>* Phones() const { return FPhones.get(); }

    QString FName;
    int FCode = 0;
    double FCredit = 0.0;
    std::unique_ptr<TObjectList<TPartnerPhoneDto>> FPhones = std::make_unique<TObjectList<TPartnerPhoneDto>>();
};
