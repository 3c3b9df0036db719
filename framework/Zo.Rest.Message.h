/*
 * Holds one server error as plain values that can also be reached by name through Qt's meta-object
 * system. The properties are bound straight to the fields, so a write by name bypasses the
 * setters. Code that builds a message itself uses the setters and the mutable Messages().
 */
#pragma once

#include "Zo.DateTime.h"
#include "Zo.JSon.Types.h"
#include "Zo.JsonObject.Impl.h"

// The error body that the server sends with a failed request.
class TRestMessage : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TRestMessage)
    Q_PROPERTY(TDateTime Timestamp MEMBER FTimestamp)
    Q_PROPERTY(QString ErrorClass MEMBER FErrorClass)
    Q_PROPERTY(QString ErrorDetails MEMBER FErrorDetails)
    Q_PROPERTY(int HttpStatus MEMBER FHttpStatus)
    Q_PROPERTY(QString HttpMethod MEMBER FHttpMethod)
    Q_PROPERTY(QString HttpResource MEMBER FHttpResource)
    Q_PROPERTY(QString HttpRequestId MEMBER FHttpRequestId)
    Q_PROPERTY(TStringDictionary Messages MEMBER FMessages)

public:
    TRestMessage();

    TDateTime Timestamp() const { return FTimestamp; }
    const QString& ErrorClass() const { return FErrorClass; }
    const QString& ErrorDetails() const { return FErrorDetails; }
    int HttpStatus() const { return FHttpStatus; }
    const QString& HttpMethod() const { return FHttpMethod; }
    const QString& HttpResource() const { return FHttpResource; }
    const QString& HttpRequestId() const { return FHttpRequestId; }
    const TStringDictionary& Messages() const { return FMessages; }
    // Hands out the dictionary itself, so entries are added or changed in place; there is no
    // setter that replaces it whole.
    TStringDictionary& Messages() { return FMessages; }

    void SetErrorClass(const QString& AValue) { FErrorClass = AValue; }
    void SetErrorDetails(const QString& AValue) { FErrorDetails = AValue; }
    void SetHttpStatus(int AValue) { FHttpStatus = AValue; }
    void SetHttpMethod(const QString& AValue) { FHttpMethod = AValue; }
    void SetHttpResource(const QString& AValue) { FHttpResource = AValue; }
    void SetHttpRequestId(const QString& AValue) { FHttpRequestId = AValue; }

    // Every member of ASource, the messages one by one.
    void Assign(const TRestMessage& ASource);

private:
    // It has no setter: the constructor sets it to the current time, and Assign or a write through
    // the property replaces it.
    TDateTime FTimestamp;
    QString FErrorClass;
    QString FErrorDetails;
    // Stays 0 until a status is set.
    int FHttpStatus = 0;
    QString FHttpMethod;
    QString FHttpResource;
    QString FHttpRequestId;
    TStringDictionary FMessages;
};
