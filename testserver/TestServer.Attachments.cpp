/*
 * Keeps uploaded files as JSON records with their bytes inside as Base64, and hands them back as
 * metadata or raw bytes. Route drops the leading segment and chooses by what remains: nothing
 * creates, a slug followed by "files" lists, and a single slug downloads or deletes. The bytes sit
 * under one internal key, which Described strips from a record before it goes out as JSON. Errors
 * leave as exceptions through Fail, so AAnswer is filled only when a request succeeds.
 */
#include "TestServer.Attachments.h"

#include "TestServer.Domain.h"
#include "TestServer.Wire.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {
const QString Attachments = QStringLiteral("tattachmentdto");
const QString ContentKey = QStringLiteral("_Content");
constexpr qsizetype SizeLimit = 52428800;

// Ends the request by throwing, so code after a call may rely on the check that led to it. Details
// are cut to 300 characters because they can carry text from the request.
[[noreturn]] void Fail(int AStatus, const QString& AClass, const QString& ADetails)
{
    throw ETestServerError(AStatus, AClass, ADetails.left(300));
}

// Works on its own copy: the content key disappears from the answer while the caller's record, and
// so the stored one, keeps its bytes.
QJsonObject Described(QJsonObject ARecord)
{
    ARecord.remove(ContentKey);
    return ARecord;
}

// The dereference at the end is reached only with a record, because Fail does not return.
QJsonObject FindAttachment(TTestServerStore& AStore, const QString& ATenant, const QString& ASlug)
{
    const std::optional<QJsonObject> record = AStore.RecordBySlug(ATenant, Attachments, ASlug);
    if (!record)
        Fail(404, QStringLiteral("ENotFoundException"),
             QStringLiteral("Attachment not found: \"%1\"").arg(ASlug.left(100)));
    return *record;
}
} // namespace

// Returns false only when the first segment is not "attachments". After that, a request either
// fills AAnswer and returns true or ends in an exception.
bool TTestServerAttachments::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    QStringList segments = ARequest.Segments;
    if (segments.isEmpty() || segments.first() != QLatin1String("attachments"))
        return false;
    segments.removeFirst();
    TTestServerStore& AStore = ARequest.Store;
    const QString& ATenant = ARequest.Tenant;
    const QString& AMethod = ARequest.Method;
    const QString& APath = ARequest.Path;
    const QByteArray& ABody = ARequest.Body;
    const auto methodNotAllowed = [&] {
        Fail(405, QStringLiteral("EMethodNotAllowedException"),
             QStringLiteral("Method %1 is not allowed on %2").arg(AMethod, APath.left(200)));
    };

    if (segments.isEmpty()) {
        if (AMethod != QLatin1String("POST"))
            methodNotAllowed();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            Fail(400, QStringLiteral("EBadRequestException"), QStringLiteral("The request has no JSON object body"));
        const QJsonObject body = document.object();
        const QString parent = body.value(QStringLiteral("ParentSlug")).toString().trimmed();
        const QString name = body.value(QStringLiteral("FileNameWithExt")).toString();
        if (parent.isEmpty())
            Fail(400, QStringLiteral("EBadRequestException"), QStringLiteral("An attachment needs its ParentSlug"));
        // Both kinds of slash are refused, so the name can't bring a directory part into the
        // stored record.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            Fail(400, QStringLiteral("EBadRequestException"),
                 QStringLiteral("FileNameWithExt must be a bare file name"));
        QByteArray content;
        if (!TTestServerWire::DecodeBase64(body.value(QStringLiteral("FileContent")).toString().toLatin1(), content))
            Fail(400, QStringLiteral("EBadRequestException"), QStringLiteral("FileContent is not Base64"));
        // The limit applies to the decoded bytes, which is why this follows the decoding: Base64
        // text is about a third longer than the file it stands for.
        if (content.size() > SizeLimit)
            Fail(413, QStringLiteral("EPayloadTooLargeException"), QStringLiteral("The file exceeds 52428800 bytes"));
        // Only the last dot splits, and only when something precedes it: "a.tar.gz" gives "a.tar"
        // and "gz", while ".profile" has its dot at 0 and stays whole with an empty extension.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
        QJsonObject record{
            {QStringLiteral("Id"), AStore.NextId(ATenant, Attachments)},
            {QStringLiteral("Slug"), TTestServerWire::NewSlug()},
            {QStringLiteral("Version"), 1},
            {QStringLiteral("Inactive"), false},
            {QStringLiteral("ParentSlug"), parent},
            {QStringLiteral("CreatedAt"), TTestServerDomain::IsoText(TTestServerDomain::Now(AStore))},
            {QStringLiteral("FileNameWithoutExt"), base},
            {QStringLiteral("FileExtWithoutDot"), extension},
            {QStringLiteral("FileDescription"), body.value(QStringLiteral("FileDescription")).toString()},
            {QStringLiteral("FileSizeInBytes"), static_cast<qint64>(content.size())},
            {QStringLiteral("FileMd5"),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex())},
            {ContentKey, QString::fromLatin1(content.toBase64())},
        };
        AStore.PutRecord(ATenant, Attachments, record);
        AAnswer = {201, TTestServerWire::Compact(Described(record)), "application/json"};
        return true;
    }

    if (segments.size() == 2 && segments.at(1) == QLatin1String("files")) {
        if (AMethod != QLatin1String("GET"))
            methodNotAllowed();
        QJsonArray list;
        // A parent slug without attachments gives an empty array with 200, not 404; the parent
        // itself is not looked up.
        for (const QJsonObject& record : AStore.Records(ATenant, Attachments))
            if (record.value(QStringLiteral("ParentSlug")).toString() == segments.at(0))
                list.append(Described(record));
        AAnswer = {200, QJsonDocument(list).toJson(QJsonDocument::Compact), "application/json"};
        return true;
    }

    if (segments.size() == 1) {
        // The lookup comes before the method test, so an unknown slug answers 404 whatever the
        // method is.
        const QJsonObject record = FindAttachment(AStore, ATenant, segments.at(0));
        if (AMethod == QLatin1String("GET")) {
            AAnswer = {200, QByteArray::fromBase64(record.value(ContentKey).toString().toLatin1()),
                       "application/octet-stream"};
            return true;
        }
        if (AMethod == QLatin1String("DELETE")) {
            AStore.DeleteRecord(ATenant, Attachments, segments.at(0));
            AAnswer = {204, {}, {}};
            return true;
        }
        methodNotAllowed();
    }
    Fail(404, QStringLiteral("ENotFoundException"), QStringLiteral("Route not found: %1").arg(APath.left(200)));
}
