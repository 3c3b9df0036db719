/*
 * Serves report templates as records of a tenant, the standard ones copied in from compiled-in
 * files. Once the path has the right shape, EnsureStandardReports adds what the tenant lacks, and
 * only then is the method looked at. A written body goes through TemplateBody, which throws on the
 * first thing wrong, and then through Written, which lays the accepted members over a new or a
 * stored record before PutRecord. The standard templates are held once for the process; the rest
 * of the state is in the store.
 */
#include "TestServer.Reports.h"

#include "TestServer.Wire.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

const QString Reports = QStringLiteral("treportdto");

struct TStandardReport
{
    QString Identifier;
    QString Title;
    QString Description;
    QByteArray Template;
};

// The compiled-in standard templates, read once, in file-name order. A broken file stops the server: it is
// part of the build, not of a request.
const QList<TStandardReport>& StandardReports()
{
    // A function-local static: the lambda runs on the first call only. If it throws, the static
    // stays uninitialised and the next call reads the folder again.
    static const QList<TStandardReport> reports = [] {
        QList<TStandardReport> result;
        const QDir folder(QStringLiteral(":/testserver/reports"));
        QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString& name : std::as_const(files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("standard report: cannot read " + name.toStdString());
            // Text that is no JSON object gives an empty object here, which the check of the
            // members below then turns into the error.
            const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
            TStandardReport report;
            report.Identifier = entry.value(QStringLiteral("Identifier")).toString().trimmed();
            report.Title = entry.value(QStringLiteral("Title")).toString();
            report.Description = entry.value(QStringLiteral("Description")).toString();
            // The template is written out again in compact form, so the bytes that get hashed and
            // stored do not depend on the spacing or line ends of the file.
            report.Template =
                QJsonDocument(entry.value(QStringLiteral("Template")).toObject()).toJson(QJsonDocument::Compact);
            // Template needs its own test: toObject() turns a missing or mistyped member into an
            // empty object, which would be stored as "{}".
            if (report.Identifier.isEmpty() || report.Title.isEmpty()
                || !entry.value(QStringLiteral("Template")).isObject())
                throw std::runtime_error("standard report: " + name.toStdString()
                                         + " needs Identifier, Title and a Template object");
            result.append(report);
        }
        return result;
    }();
    return reports;
}

// The hash as 32 lower-case hex digits.
QString Md5(const QByteArray& ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex());
}

// Equal apart from case and outer blanks: " Orders" matches "orders".
bool SameText(const QString& A, const QString& B) { return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0; }

// Every standard template the tenant does not hold yet (by identifier and title).
void EnsureStandardReports(TTestServerStore& AStore, const QString& ATenant)
{
    const QList<QJsonObject> stored = AStore.Records(ATenant, Reports);
    for (const TStandardReport& report : StandardReports()) {
        // A template that a client wrote under the same names does not count, because Standard
        // must be true. A stored standard template counts by its names alone, so new text in a
        // file under an unchanged Identifier and Title does not replace the copy a tenant already
        // has.
        const bool present = std::any_of(stored.begin(), stored.end(), [&](const QJsonObject& ARecord) {
            return ARecord.value(QStringLiteral("Standard")).toBool()
                   && SameText(ARecord.value(QStringLiteral("Identifier")).toString(), report.Identifier)
                   && ARecord.value(QStringLiteral("Title")).toString() == report.Title;
        });
        if (present)
            continue;
        // The Id comes from the same sequence that POST draws from, so standard and client
        // templates share one run of numbers. TemplateMd5 is taken over the raw bytes, before
        // Base64, just as TemplateBody checks it for clients.
        AStore.PutRecord(ATenant, Reports,
                         QJsonObject{
                             {QStringLiteral("Id"), AStore.NextId(ATenant, Reports)},
                             {QStringLiteral("Slug"), TTestServerWire::NewSlug()},
                             {QStringLiteral("Version"), 1},
                             {QStringLiteral("Inactive"), false},
                             {QStringLiteral("Identifier"), report.Identifier},
                             {QStringLiteral("Title"), report.Title},
                             {QStringLiteral("Description"), report.Description},
                             {QStringLiteral("TemplateMd5"), Md5(report.Template)},
                             {QStringLiteral("TemplateFile"), QString::fromLatin1(report.Template.toBase64())},
                             {QStringLiteral("Standard"), true},
                         });
    }
}

// The members a client may write, checked.
QJsonObject TemplateBody(const QByteArray& ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        ThrowBadRequest(QStringLiteral("The request has no JSON object body"));
    const QJsonObject body = document.object();
    // Only a JSON true is refused; false or a missing member passes, and Written stores false in
    // either case.
    if (body.value(QStringLiteral("Standard")).toBool())
        ThrowBadRequest(QStringLiteral("Standard templates come with the server; a client cannot set \"Standard\""));
    for (const QString& key : {QStringLiteral("Identifier"), QStringLiteral("Title"), QStringLiteral("Description"),
                               QStringLiteral("TemplateMd5"), QStringLiteral("TemplateFile")})
    {
        // A missing member is undefined and passes, to be read as empty text later. An explicit
        // null is neither undefined nor a string, so it is refused.
        const QJsonValue value = body.value(key);
        if (!value.isUndefined() && !value.isString())
            ThrowBadRequest(QStringLiteral("Member \"%1\" is not a text").arg(key));
    }
    QByteArray bytes;
    if (!TTestServerWire::DecodeBase64(body.value(QStringLiteral("TemplateFile")).toString().toLatin1(), bytes))
        ThrowBadRequest(QStringLiteral("Member \"TemplateFile\" is not Base64 text"));
    // A blank hash skips the comparison; otherwise upper-case and lower-case hex digits are both
    // accepted.
    const QString md5 = body.value(QStringLiteral("TemplateMd5")).toString().trimmed();
    if (!md5.isEmpty() && md5.compare(Md5(bytes), Qt::CaseInsensitive) != 0)
        ThrowBadRequest(QStringLiteral("Member \"TemplateMd5\" is not the MD5 of \"TemplateFile\""));
    if (body.value(QStringLiteral("Title")).toString().trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("Member \"Title\" is missing or blank"));
    return body;
}

// Works on its own copy of ARecord and leaves Id, Slug, Version and Identifier as they were, so a
// PUT cannot move a template to another module. It replaces and does not merge: a text member
// missing from the body is stored as "", and a missing Inactive as false.
QJsonObject Written(const QJsonObject& ABody, QJsonObject ARecord)
{
    for (const QString& key : {QStringLiteral("Title"), QStringLiteral("Description"), QStringLiteral("TemplateMd5"),
                               QStringLiteral("TemplateFile")})
        ARecord.insert(key, ABody.value(key).toString());
    ARecord.insert(QStringLiteral("Inactive"), ABody.value(QStringLiteral("Inactive")).toBool());
    ARecord.insert(QStringLiteral("Standard"), false);
    return ARecord;
}

// A slug that a path can address again: 1 to 64 letters, digits, "-" or "_".
bool IsAddressable(const QString& ASlug)
{
    if (ASlug.isEmpty() || ASlug.size() > 64)
        return false;
    // isLetterOrNumber() alone accepts letters of any script; the limit of 128 keeps the slug to
    // ASCII.
    return std::all_of(ASlug.begin(), ASlug.end(), [](QChar AChar) {
        return (AChar.unicode() < 128 && AChar.isLetterOrNumber()) || AChar == QLatin1Char('-')
               || AChar == QLatin1Char('_');
    });
}

} // namespace

bool TTestServerReports::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    const QStringList& segments = ARequest.Segments;
    if (segments.isEmpty() || segments.at(0) != QLatin1String("reports"))
        return false;
    TTestServerStore& store = ARequest.Store;
    const QString& tenant = ARequest.Tenant;
    const QString& method = ARequest.Method;
    // Any path under "reports" belongs to this module, so a wrong number of segments throws and is
    // not passed on with false. "/reports/" has two segments, the second one empty.
    if (segments.size() != 2)
        ThrowStatus(404, QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
    const QString key = segments.at(1);
    // Runs for every method, so even a GET writes when a standard template is missing; under a
    // read-only guard the store then throws ETestStoreWriteNeeded. Once all are present it only
    // reads.
    EnsureStandardReports(store, tenant);

    if (method == QLatin1String("GET")) {
        if (key.trimmed().isEmpty())
            ThrowStatus(404, QStringLiteral("No report module given"));
        QJsonArray list;
        for (const QJsonObject& record : store.Records(tenant, Reports))
            if (SameText(record.value(QStringLiteral("Identifier")).toString(), key))
                list.append(record);
        AAnswer = {200, QJsonDocument(list).toJson(QJsonDocument::Compact)};
        return true;
    }
    if (method == QLatin1String("POST")) {
        const QJsonObject body = TemplateBody(ARequest.Body);
        const QString identifier = body.value(QStringLiteral("Identifier")).toString().trimmed();
        if (identifier.isEmpty())
            ThrowBadRequest(QStringLiteral("Member \"Identifier\" is missing or blank"));
        if (!key.isEmpty() && !IsAddressable(key))
            ThrowBadRequest(QStringLiteral("The slug cannot be addressed: \"%1\"").arg(key.left(100)));
        // PutRecord would silently replace the record that holds this slug, so a taken one has to
        // be refused first.
        if (!key.isEmpty() && store.RecordBySlug(tenant, Reports, key))
            ThrowStatus(409, QStringLiteral("A template with the slug \"%1\" exists").arg(key.left(100)));
        QJsonObject record{
            {QStringLiteral("Id"), store.NextId(tenant, Reports)},
            {QStringLiteral("Slug"), key.isEmpty() ? TTestServerWire::NewSlug() : key},
            {QStringLiteral("Version"), 1},
            {QStringLiteral("Identifier"), identifier},
        };
        record = Written(body, record);
        store.PutRecord(tenant, Reports, record);
        AAnswer = {201, TTestServerWire::Compact(record)};
        return true;
    }
    if (method == QLatin1String("PUT") || method == QLatin1String("DELETE")) {
        // An empty key counts as not found without a look-up; only POST gives it a meaning.
        const auto stored = key.isEmpty() ? std::nullopt : store.RecordBySlug(tenant, Reports, key);
        if (!stored)
            ThrowStatus(404, QStringLiteral("Report template not found: \"%1\"").arg(key.left(200)));
        // Tested before the body is read, so a PUT on a standard template answers 403 even when
        // its body is broken.
        if (stored->value(QStringLiteral("Standard")).toBool())
            ThrowStatus(403, QStringLiteral("A standard template cannot be changed or deleted"));
        if (method == QLatin1String("DELETE")) {
            store.DeleteRecord(tenant, Reports, key);
            AAnswer = {204, {}};
            return true;
        }
        // TemplateBody throws before anything is stored, so a refused body leaves both the
        // template and its Version alone.
        QJsonObject record = Written(TemplateBody(ARequest.Body), *stored);
        // Version 3 becomes 4; a record without a Version counts as 0 and becomes 1.
        record.insert(QStringLiteral("Version"), stored->value(QStringLiteral("Version")).toInteger() + 1);
        store.PutRecord(tenant, Reports, record);
        AAnswer = {200, TTestServerWire::Compact(record)};
        return true;
    }
    ThrowStatus(405, QStringLiteral("Method %1 is not allowed on %2").arg(method, ARequest.Path.left(200)));
}
