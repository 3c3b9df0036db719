#include "TestServer.Store.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr int PasswordIterations = 4096;
constexpr int PasswordKeyLength = 32;

QByteArray PasswordDigest(const QString& APassword, const QByteArray& ASalt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, APassword.toUtf8(), ASalt, PasswordIterations,
                                              PasswordKeyLength);
}

QByteArray NewSalt()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words));
}

bool SameBytes(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= static_cast<unsigned char>(A.at(i) ^ B.at(i));
    return diff == 0;
}

QJsonObject ParseObject(const QByteArray& AText) { return QJsonDocument::fromJson(AText).object(); }

QByteArray CompactText(const QJsonObject& AObject) { return QJsonDocument(AObject).toJson(QJsonDocument::Compact); }

qint64 RecordId(const QJsonObject& ARecord) { return ARecord.value(QStringLiteral("Id")).toInteger(); }

QString RecordSlug(const QJsonObject& ARecord) { return ARecord.value(QStringLiteral("Slug")).toString(); }

// Set while a TTestServerStore::TReadOnly lives on the thread.
thread_local bool GReadOnly = false;

} // namespace

// ---- The records in memory -------------------------------------------------------------------------------

const QJsonObject* TTestRecordSet::Find(qint64 AId) const
{
    const auto found = FById.constFind(AId);
    return found == FById.constEnd() ? nullptr : &FRecords.at(*found);
}

const QJsonObject* TTestRecordSet::FindSlug(const QString& ASlug) const
{
    const auto found = FBySlug.constFind(ASlug);
    return found == FBySlug.constEnd() ? nullptr : &FRecords.at(*found);
}

void TTestRecordSet::Reindex()
{
    FById.clear();
    FBySlug.clear();
    FById.reserve(FRecords.size());
    FBySlug.reserve(FRecords.size());
    for (qsizetype i = 0; i < FRecords.size(); ++i) {
        FById.insert(RecordId(FRecords.at(i)), i);
        FBySlug.insert(RecordSlug(FRecords.at(i)), i);
    }
}

// As the table's INSERT OR REPLACE: the record takes the place of the one with its Id and of any other
// with its Slug.
void TTestRecordSet::Put(const QJsonObject& ARecord)
{
    FIndexes = std::make_shared<TIndexes>();
    const qint64 id = RecordId(ARecord);
    const QString slug = RecordSlug(ARecord);
    const auto sameSlug = FBySlug.constFind(slug);
    const auto sameId = FById.constFind(id);
    if (sameSlug != FBySlug.constEnd() && (sameId == FById.constEnd() || *sameSlug != *sameId)) {
        FRecords.removeAt(*sameSlug);
        Reindex();
        Put(ARecord);
        return;
    }
    if (sameId != FById.constEnd()) {
        const qsizetype at = *sameId;
        FBySlug.remove(RecordSlug(FRecords.at(at)));
        FRecords[at] = ARecord;
        FBySlug.insert(slug, at);
        return;
    }
    if (FRecords.isEmpty() || RecordId(FRecords.last()) < id) {
        FRecords.append(ARecord);
        FById.insert(id, FRecords.size() - 1);
        FBySlug.insert(slug, FRecords.size() - 1);
        return;
    }
    const auto at = std::lower_bound(FRecords.cbegin(), FRecords.cend(), id,
                                     [](const QJsonObject& ARecord, qint64 AId) { return RecordId(ARecord) < AId; });
    FRecords.insert(at - FRecords.cbegin(), ARecord);
    Reindex();
}

bool TTestRecordSet::Remove(const QString& ASlug)
{
    const auto found = FBySlug.constFind(ASlug);
    if (found == FBySlug.constEnd())
        return false;
    FIndexes = std::make_shared<TIndexes>();
    FRecords.removeAt(*found);
    Reindex();
    return true;
}

// One prepared statement with bound values; finalised on destruction.
class TTestServerStore::TStatement
{
public:
    TStatement(sqlite3* ADb, const char* ASql) : FDb(ADb)
    {
        if (sqlite3_prepare_v2(ADb, ASql, -1, &FStatement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(ADb));
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(const QString& AValue)
    {
        const QByteArray utf8 = AValue.toUtf8();
        sqlite3_bind_text(FStatement, ++FIndex, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Bind(const QByteArray& AValue)
    {
        sqlite3_bind_blob(FStatement, ++FIndex, AValue.constData(), int(AValue.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Bind(qint64 AValue)
    {
        sqlite3_bind_int64(FStatement, ++FIndex, AValue);
        return *this;
    }
    // True while a row is available.
    bool Step()
    {
        const int rc = sqlite3_step(FStatement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(FDb));
    }
    qint64 Int(int AColumn) { return sqlite3_column_int64(FStatement, AColumn); }
    QString Text(int AColumn)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AColumn));
        return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, AColumn));
    }
    QByteArray Blob(int AColumn)
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(FStatement, AColumn));
        return QByteArray(data, sqlite3_column_bytes(FStatement, AColumn));
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
    int FIndex = 0;
};

TTestServerStore::TTestServerStore(const QString& AFileName)
{
    if (sqlite3_open_v2(AFileName.toUtf8().constData(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
    {
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw std::runtime_error("store: cannot open " + AFileName.toStdString() + ": " + message);
    }
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("CREATE TABLE IF NOT EXISTS users ("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " tenant TEXT NOT NULL COLLATE NOCASE,"
             " username TEXT NOT NULL COLLATE NOCASE,"
             " email TEXT NOT NULL COLLATE NOCASE,"
             " salt BLOB NOT NULL,"
             " digest BLOB NOT NULL,"
             " profile TEXT NOT NULL,"
             " UNIQUE (tenant, username))");
        Exec("CREATE TABLE IF NOT EXISTS records ("
             " tenant TEXT NOT NULL COLLATE NOCASE,"
             " class TEXT NOT NULL,"
             " id INTEGER NOT NULL,"
             " slug TEXT NOT NULL,"
             " body TEXT NOT NULL,"
             " PRIMARY KEY (tenant, class, id),"
             " UNIQUE (tenant, class, slug))");
        Exec("CREATE TABLE IF NOT EXISTS sequences ("
             " tenant TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, value INTEGER NOT NULL,"
             " PRIMARY KEY (tenant, name))");
        Exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value BLOB NOT NULL)");
        TStatement statement(FDb, "SELECT tenant, class, body FROM records ORDER BY tenant, class, id");
        while (statement.Step()) {
            TTestRecordSet& set = FSets[SetKey(statement.Text(0), statement.Text(1))];
            set.FRecords.append(ParseObject(statement.Text(2).toUtf8()));
        }
        for (TTestRecordSet& set : FSets)
            set.Reindex();
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

TTestServerStore::~TTestServerStore() { sqlite3_close(FDb); }

TTestServerStore::TReadOnly::TReadOnly() : FWas(GReadOnly) { GReadOnly = true; }

TTestServerStore::TReadOnly::~TReadOnly() { GReadOnly = FWas; }

void TTestServerStore::CheckWritable()
{
    if (GReadOnly)
        throw ETestStoreWriteNeeded();
}

// The tenant column compares without case (ASCII, as SQLite's NOCASE); the class as it is.
QString TTestServerStore::SetKey(const QString& ATenant, const QString& AClass)
{
    return ATenant.toLower() + QLatin1Char('\n') + AClass;
}

void TTestServerStore::Begin()
{
    CheckWritable();
    std::lock_guard lock(FLock);
    Exec("BEGIN");
    FInTransaction = true;
    FTouched.clear();
}

void TTestServerStore::Commit()
{
    std::lock_guard lock(FLock);
    FInTransaction = false;
    FTouched.clear();
    Exec("COMMIT");
}

// The file takes back the transaction's writes; the records they changed in memory are read again from it.
void TTestServerStore::Rollback()
{
    std::lock_guard lock(FLock);
    FInTransaction = false;
    Exec("ROLLBACK");
    const QHash<QString, QPair<QString, QString>> touched = std::exchange(FTouched, {});
    for (const auto& [tenant, cls] : touched)
        LoadRecords(tenant, cls);
}

void TTestServerStore::LoadRecords(const QString& ATenant, const QString& AClass)
{
    TStatement statement(FDb, "SELECT body FROM records WHERE tenant = ? AND class = ? ORDER BY id");
    statement.Bind(ATenant).Bind(AClass);
    TTestRecordSet set;
    while (statement.Step())
        set.FRecords.append(ParseObject(statement.Text(0).toUtf8()));
    set.Reindex();
    if (set.isEmpty())
        FSets.remove(SetKey(ATenant, AClass));
    else
        FSets.insert(SetKey(ATenant, AClass), set);
}

void TTestServerStore::Exec(const char* ASql)
{
    char* error = nullptr;
    if (sqlite3_exec(FDb, ASql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("store: " + message);
    }
}

bool TTestServerStore::IsEmpty()
{
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM records)");
    statement.Step();
    return statement.Int(0) == 0;
}

qint64 TTestServerStore::AddUser(const QString& ATenant, const QString& AUsername, const QString& AEmail,
                                 const QString& APassword, const QJsonObject& AProfile)
{
    CheckWritable();
    if (FindUser(ATenant, AUsername) || (!AEmail.isEmpty() && FindUser(ATenant, AEmail)))
        throw std::runtime_error("store: the login " + AUsername.toStdString() + " is taken in tenant "
                                 + ATenant.toStdString());
    const QByteArray salt = NewSalt();
    const QByteArray digest = PasswordDigest(APassword, salt);
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "INSERT INTO users (tenant, username, email, salt, digest, profile)"
                              " VALUES (?, ?, ?, ?, ?, ?)");
    statement.Bind(ATenant).Bind(AUsername).Bind(AEmail).Bind(salt).Bind(digest);
    statement.Bind(QString::fromUtf8(CompactText(AProfile)));
    statement.Step();
    return sqlite3_last_insert_rowid(FDb);
}

TTestStoredUser TTestServerStore::ReadUser(TStatement& AStatement)
{
    TTestStoredUser user;
    user.Id = AStatement.Int(0);
    user.Tenant = AStatement.Text(1);
    user.Username = AStatement.Text(2);
    user.Email = AStatement.Text(3);
    user.Profile = ParseObject(AStatement.Text(4).toUtf8());
    return user;
}

std::optional<TTestStoredUser> TTestServerStore::FindUser(const QString& ATenant, const QString& ALogin)
{
    if (ALogin.trimmed().isEmpty())
        return std::nullopt;
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "SELECT id, tenant, username, email, profile FROM users"
                              " WHERE tenant = ? AND (username = ? OR (email <> '' AND email = ?)) ORDER BY id");
    statement.Bind(ATenant).Bind(ALogin.trimmed()).Bind(ALogin.trimmed());
    if (!statement.Step())
        return std::nullopt;
    return ReadUser(statement);
}

std::optional<TTestStoredUser> TTestServerStore::UserById(qint64 AId)
{
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "SELECT id, tenant, username, email, profile FROM users WHERE id = ?");
    statement.Bind(AId);
    if (!statement.Step())
        return std::nullopt;
    return ReadUser(statement);
}

bool TTestServerStore::CheckPassword(qint64 AUserId, const QString& APassword)
{
    QByteArray salt;
    QByteArray digest;
    {
        std::lock_guard lock(FLock);
        TStatement statement(FDb, "SELECT salt, digest FROM users WHERE id = ?");
        statement.Bind(AUserId);
        if (!statement.Step())
            return false;
        salt = statement.Blob(0);
        digest = statement.Blob(1);
    }
    // The digest takes its time (on purpose); other calls need not wait for it.
    return SameBytes(PasswordDigest(APassword, salt), digest);
}

void TTestServerStore::SetPassword(qint64 AUserId, const QString& APassword)
{
    CheckWritable();
    const QByteArray salt = NewSalt();
    const QByteArray digest = PasswordDigest(APassword, salt);
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "UPDATE users SET salt = ?, digest = ? WHERE id = ?");
    statement.Bind(salt).Bind(digest).Bind(AUserId);
    statement.Step();
}

void TTestServerStore::SetProfile(qint64 AUserId, const QJsonObject& AProfile)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "UPDATE users SET profile = ? WHERE id = ?");
    statement.Bind(QString::fromUtf8(CompactText(AProfile))).Bind(AUserId);
    statement.Step();
}

TTestRecordSet TTestServerStore::RecordSet(const QString& ATenant, const QString& AClass)
{
    std::lock_guard lock(FLock);
    return FSets.value(SetKey(ATenant, AClass));
}

QList<QJsonObject> TTestServerStore::Records(const QString& ATenant, const QString& AClass)
{
    return RecordSet(ATenant, AClass).All();
}

std::optional<QJsonObject> TTestServerStore::RecordBySlug(const QString& ATenant, const QString& AClass,
                                                          const QString& ASlug)
{
    std::lock_guard lock(FLock);
    const auto set = FSets.constFind(SetKey(ATenant, AClass));
    if (set == FSets.constEnd())
        return std::nullopt;
    const QJsonObject* record = set->FindSlug(ASlug);
    return record ? std::optional<QJsonObject>(*record) : std::nullopt;
}

bool TTestServerStore::HasRecordId(const QString& ATenant, const QString& AClass, qint64 AId)
{
    std::lock_guard lock(FLock);
    const auto set = FSets.constFind(SetKey(ATenant, AClass));
    return set != FSets.constEnd() && set->Find(AId);
}

void TTestServerStore::PutRecord(const QString& ATenant, const QString& AClass, const QJsonObject& ARecord)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "INSERT OR REPLACE INTO records (tenant, class, id, slug, body) VALUES (?, ?, ?, ?, ?)");
    statement.Bind(ATenant).Bind(AClass).Bind(RecordId(ARecord));
    statement.Bind(RecordSlug(ARecord)).Bind(QString::fromUtf8(CompactText(ARecord)));
    statement.Step();
    const QString key = SetKey(ATenant, AClass);
    if (FInTransaction)
        FTouched.insert(key, {ATenant, AClass});
    FSets[key].Put(ARecord);
}

bool TTestServerStore::DeleteRecord(const QString& ATenant, const QString& AClass, const QString& ASlug)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "DELETE FROM records WHERE tenant = ? AND class = ? AND slug = ?");
    statement.Bind(ATenant).Bind(AClass).Bind(ASlug);
    statement.Step();
    if (sqlite3_changes(FDb) == 0)
        return false;
    const QString key = SetKey(ATenant, AClass);
    if (FInTransaction)
        FTouched.insert(key, {ATenant, AClass});
    const auto set = FSets.find(key);
    if (set != FSets.end()) {
        set->Remove(ASlug);
        if (set->isEmpty())
            FSets.erase(set);
    }
    return true;
}

qint64 TTestServerStore::NextId(const QString& ATenant, const QString& ASequence)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement update(FDb, "INSERT INTO sequences (tenant, name, value) VALUES (?, ?, 1)"
                           " ON CONFLICT (tenant, name) DO UPDATE SET value = value + 1");
    update.Bind(ATenant).Bind(ASequence);
    update.Step();
    TStatement read(FDb, "SELECT value FROM sequences WHERE tenant = ? AND name = ?");
    read.Bind(ATenant).Bind(ASequence);
    read.Step();
    return read.Int(0);
}

void TTestServerStore::BumpSequence(const QString& ATenant, const QString& ASequence, qint64 AValue)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "INSERT INTO sequences (tenant, name, value) VALUES (?, ?, ?)"
                              " ON CONFLICT (tenant, name) DO UPDATE SET value = MAX(value, excluded.value)");
    statement.Bind(ATenant).Bind(ASequence).Bind(AValue);
    statement.Step();
}

QByteArray TTestServerStore::Setting(const QString& AKey)
{
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "SELECT value FROM settings WHERE key = ?");
    statement.Bind(AKey);
    return statement.Step() ? statement.Blob(0) : QByteArray();
}

void TTestServerStore::SetSetting(const QString& AKey, const QByteArray& AValue)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    statement.Bind(AKey).Bind(AValue);
    statement.Step();
}
