#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <stdexcept>

// An answer of the server that is an error: the status and the parts of its error body. Route code throws
// it; the dispatcher turns it into the error body (a TRestMessage on the wire).
class ETestServerError : public std::runtime_error
{
public:
    ETestServerError(int AStatus, const QString& AErrorClass, const QString& ADetails,
                     const QMap<QString, QString>& AMessages = {});

    int Status;
    QString ErrorClass;
    QString Details;
    QMap<QString, QString> Messages; // key (error code) -> text shown to the user
};

// Header lines and query items: name and value, in the order sent.
using TTestHeaders = QList<QPair<QByteArray, QByteArray>>;

// The server's error class of a status (the one table of the server): 400 EBadRequestException, 401
// EUnauthorizedException, 403 EForbiddenException, 404 ENotFoundException, 405 EMethodNotAllowedException,
// 409 EConflictException, 414 EUriTooLongException, 422 EBusinessException, 503 EServiceUnavailableException,
// 504 EGatewayTimeoutException; other statuses from 500 EInternalServerException, below it EHttpException.
QString TestErrorClassOf(int AStatus);

// An error of that status with the class of the table above.
[[noreturn]] void ThrowStatus(int AStatus, const QString& ADetails, const QMap<QString, QString>& AMessages = {});
// 400 with the class EBadRequestException.
[[noreturn]] void ThrowBadRequest(const QString& ADetails);
// 404, the details cut to 300 characters.
[[noreturn]] void ThrowNotFound(const QString& ADetails);
// 405 for a method that the path does not take.
[[noreturn]] void ThrowMethodNotAllowed(const QString& AMethod, const QString& APath);

// Encodings of the wire: percent-encoding, Base64 with line breaks, the query parameter values and the
// error body.
class TTestServerWire
{
public:
    // Percent sequences back to bytes; APlusAsSpace turns '+' into a blank (form encoding). A '%' that is
    // not followed by two hexadecimal digits makes AOk false.
    static QByteArray PercentDecode(const QByteArray& AValue, bool APlusAsSpace, bool* AOk);
    // Every byte except ASCII letters and digits as %XX with upper-case digits.
    static QByteArray PercentEncode(const QByteArray& AValue);

    // Base64 with a CR LF after every 76 output characters.
    static QByteArray Base64Lines(const QByteArray& AValue);
    // Strict Base64; CR and LF are skipped. False for anything else outside the alphabet or bad padding.
    static bool DecodeBase64(const QByteArray& AValue, QByteArray& AResult);

    // A query parameter value as it arrives after the HTTP layer's decoding: percent-encoded Base64 of the
    // wire object's JSON. Returns the object; an empty object for a blank value. Throws a 400 error for a
    // value that does not decode to a JSON object.
    static QJsonObject DecodeParam(const QByteArray& AValue);
    // The reverse: JSON -> Base64 with line breaks -> percent-encoded (before the HTTP layer encodes it).
    static QByteArray EncodeParam(const QJsonObject& AObject);

    // The error body: Timestamp, ErrorClass, ErrorDetails, HttpStatus, HttpMethod, HttpResource,
    // HttpRequestId, Messages.
    static QByteArray RestMessage(int AStatus, const QString& AErrorClass, const QString& ADetails,
                                  const QString& AMethod, const QString& AResource, const QString& ARequestId,
                                  const QMap<QString, QString>& AMessages = {});

    // Current UTC time as "yyyy-MM-ddThh:mm:ss.zzzZ".
    static QString NowIsoText();
    // The date and time of exactly "yyyy-MM-ddThh:mm:ss", optionally with ".zzz" and then "Z" (the form
    // every stored date-time has), read without the general parser; false for any other text or a date or
    // time that does not exist.
    static bool ParsePlainIso(QStringView AText, QDate& ADate, QTime& ATime);
    // 32 lower-case hexadecimal digits from the system's random source.
    static QString NewSlug();
    // Compact JSON of an object or array.
    static QByteArray Compact(const QJsonObject& AObject);
    // The bytes as a gzip stream (what "Content-Encoding: gzip" carries), at zlib's fastest level.
    static QByteArray Gzip(const QByteArray& AData);
};

// Rows of one set of members with values that are texts, numbers or booleans, written as compact JSON
// exactly as QJsonDocument writes the objects of those members (in QJsonObject's order of the names),
// without building the objects: the answers of the management routes, tens of thousands of rows.
class TTestRowWriter
{
public:
    // AOmitted: names whose values the rows hold but the answer leaves out.
    explicit TTestRowWriter(const QStringList& ANames, const QStringList& AOmitted = {});
    // One row, its values in the order of the names ("," before every row but the first).
    void Append(QByteArray& AOut, const QList<QJsonValue>& AValues);

private:
    QList<qsizetype> FOrder;     // the names' places in written order
    QList<QByteArray> FPrefixes; // "\"name\":" in written order, with the "{" or ","
    bool FFirst = true;
};
