/*
 * Keeps users, records, sequences and settings in an SQLite file, and the records also in memory.
 * The constructor creates the tables and loads the records: classes named in FParsedClasses as
 * parsed objects in FSets, the others as JSON text in FTextSets. Record reads are served from
 * memory, while a write goes to the file first and then to the memory copy, under FLock, which
 * guards the connection and both maps. Within Begin and Commit the changed classes are noted in
 * FTouched, so that Rollback can load them again from the file. Writing methods first pass
 * CheckWritable, which throws while the thread is read-only.
 */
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

// A users row holds only the salt and the digest, not these two numbers: with either changed, the
// stored passwords no longer match.
constexpr int PasswordIterations = 4096;
constexpr int PasswordKeyLength = 32;

QByteArray PasswordDigest(const QString& APassword, const QByteArray& ASalt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, APassword.toUtf8(), ASalt, PasswordIterations,
                                              PasswordKeyLength);
}

// 16 bytes (4 words of 4) from the system's random generator.
QByteArray NewSalt()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words));
}

// Collects the differences of all bytes and does not stop at the first one, so the time taken does
// not tell how much of a digest matched.
bool SameBytes(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= static_cast<unsigned char>(A.at(i) ^ B.at(i));
    return diff == 0;
}

// Text that is not a JSON object gives an empty object, not an error.
QJsonObject ParseObject(const QByteArray& AText) { return QJsonDocument::fromJson(AText).object(); }

QByteArray CompactText(const QJsonObject& AObject) { return QJsonDocument(AObject).toJson(QJsonDocument::Compact); }

// A missing Id reads as 0 and a missing Slug as "", and such values are stored and indexed like
// others.
qint64 RecordId(const QJsonObject& ARecord) { return ARecord.value(QStringLiteral("Id")).toInteger(); }

QString RecordSlug(const QJsonObject& ARecord) { return ARecord.value(QStringLiteral("Slug")).toString(); }

// Set while a TTestServerStore::TReadOnly lives on the thread.
thread_local bool GReadOnly = false;

// These overloads let the templates below treat parsed records and JSON texts alike.
qint64 ItemId(const QJsonObject& ARecord) { return RecordId(ARecord); }
qint64 ItemId(const TTestServerStore::TText& AText) { return AText.Id; }
QString ItemSlug(const QJsonObject& ARecord) { return RecordSlug(ARecord); }
QString ItemSlug(const TTestServerStore::TText& AText) { return AText.Slug; }

} // namespace

// ---- The records in memory -------------------------------------------------------------------------------

const QJsonObject* TTestRecordSet::Find(qint64 AId) const
{
    // The hashes hold positions in FRecords, not records. The returned pointer points into that
    // list and must not be kept across a Put or Remove.
    const auto found = FById.constFind(AId);
    return found == FById.constEnd() ? nullptr : &FRecords.at(*found);
}

const QJsonObject* TTestRecordSet::FindSlug(const QString& ASlug) const
{
    const auto found = FBySlug.constFind(ASlug);
    return found == FBySlug.constEnd() ? nullptr : &FRecords.at(*found);
}

namespace {

// The rules of the records in memory, for either form of a record (parsed or text): Id order, look-ups by
// Id and Slug.
template <class TItem>
void ReindexItems(const QList<TItem>& AItems, QHash<qint64, qsizetype>& AById, QHash<QString, qsizetype>& ABySlug)
{
    // Full rebuild, needed whenever an item is inserted or removed before the end, because all
    // later positions shift.
    AById.clear();
    ABySlug.clear();
    AById.reserve(AItems.size());
    ABySlug.reserve(AItems.size());
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        AById.insert(ItemId(AItems.at(i)), i);
        ABySlug.insert(ItemSlug(AItems.at(i)), i);
    }
}

// As the table's INSERT OR REPLACE: the record takes the place of the one with its Id and of any other with
// its Slug.
template <class TItem>
void PutItem(QList<TItem>& AItems, QHash<qint64, qsizetype>& AById, QHash<QString, qsizetype>& ABySlug,
             const TItem& AItem)
{
    const qint64 id = ItemId(AItem);
    const QString slug = ItemSlug(AItem);
    const auto sameSlug = ABySlug.constFind(slug);
    const auto sameId = AById.constFind(id);
    // The slug belongs to a different record than the Id does, so that record has to go first.
    // With (1,a) and (2,b) stored, putting (1,b) removes record 2, and the second pass replaces
    // record 1, leaving only (1,b). The rebuild invalidates both iterators, hence the fresh call;
    // it cannot recurse again, since the slug is now free.
    if (sameSlug != ABySlug.constEnd() && (sameId == AById.constEnd() || *sameSlug != *sameId)) {
        AItems.removeAt(*sameSlug);
        ReindexItems(AItems, AById, ABySlug);
        PutItem(AItems, AById, ABySlug, AItem);
        return;
    }
    if (sameId != AById.constEnd()) {
        const qsizetype at = *sameId;
        // The record may come with a new slug; without this the old one would still lead to it.
        ABySlug.remove(ItemSlug(AItems.at(at)));
        AItems[at] = AItem;
        ABySlug.insert(slug, at);
        return;
    }
    // The usual case of a new highest Id: nothing shifts, so two hash entries are enough and no
    // rebuild is needed.
    if (AItems.isEmpty() || ItemId(AItems.last()) < id) {
        AItems.append(AItem);
        AById.insert(id, AItems.size() - 1);
        ABySlug.insert(slug, AItems.size() - 1);
        return;
    }
    // Keeps the Id order: with Ids 1, 2 and 5 stored, 3 goes to position 2 and 5 moves to position
    // 3.
    const auto at = std::lower_bound(AItems.cbegin(), AItems.cend(), id,
                                     [](const TItem& AStored, qint64 AId) { return ItemId(AStored) < AId; });
    AItems.insert(at - AItems.cbegin(), AItem);
    ReindexItems(AItems, AById, ABySlug);
}

template <class TItem>
bool RemoveItem(QList<TItem>& AItems, QHash<qint64, qsizetype>& AById, QHash<QString, qsizetype>& ABySlug,
                const QString& ASlug)
{
    const auto found = ABySlug.constFind(ASlug);
    if (found == ABySlug.constEnd())
        return false;
    AItems.removeAt(*found);
    ReindexItems(AItems, AById, ABySlug);
    return true;
}

} // namespace

void TTestRecordSet::Put(const QJsonObject& ARecord)
{
    // Indexes derived from the records are out of date after a change. A new holder is made and
    // the old one is not emptied, so whoever still shares the old one keeps it intact.
    FIndexes = std::make_shared<TIndexes>();
    PutItem(FRecords, FById, FBySlug, ARecord);
}

bool TTestRecordSet::Remove(const QString& ASlug)
{
    // Tested first, so that an unknown slug does not throw away indexes that are still right.
    if (!FBySlug.contains(ASlug))
        return false;
    FIndexes = std::make_shared<TIndexes>();
    return RemoveItem(FRecords, FById, FBySlug, ASlug);
}

// One prepared statement with bound values; finalised on destruction.
class TTestServerStore::TStatement
{
public:
    TStatement(sqlite3* ADb, const char* ASql) : FDb(ADb)
    {
        // When this throws, the destructor does not run; SQLite leaves the statement null on an
        // error, so there is nothing to finalise.
        if (sqlite3_prepare_v2(ADb, ASql, -1, &FStatement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(ADb));
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(const QString& AValue)
    {
        // Parameters are numbered from 1 in the order of the Bind calls, which must follow the
        // question marks of the SQL. SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone
        // after the return.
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
        // A violated constraint also arrives here, so a failed write surfaces as an exception from
        // Step.
        throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(FDb));
    }
    qint64 Int(int AColumn) { return sqlite3_column_int64(FStatement, AColumn); }
    QString Text(int AColumn)
    {
        // The text is fetched before its length: fetching may convert the value, and the byte
        // count must be that of the converted text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AColumn));
        return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, AColumn));
    }
    // A text column's UTF-8 bytes as stored, in a block of their own size (a text held for long).
    QByteArray Utf8(int AColumn)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, AColumn));
        return QByteArray(text, sqlite3_column_bytes(FStatement, AColumn));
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

TTestServerStore::TTestServerStore(const QString& AFileName, const QSet<QString>& AParsedClasses)
    : FParsedClasses(AParsedClasses)
{
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so each use of FDb by
    // several threads has to be under FLock.
    if (sqlite3_open_v2(AFileName.toUtf8().constData(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
    {
        // A failed open can still leave a handle, which holds the message and must be closed; the
        // message is copied before that.
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw std::runtime_error("store: cannot open " + AFileName.toStdString() + ": " + message);
    }
    // An exception from a constructor skips the destructor, so the connection is closed in the
    // catch. The statement lives inside the try block and is therefore finalised before the close.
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
        // The two keys, by id and by slug, are what PutItem imitates in memory; a change to one
        // needs the same change in the other.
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
        // The order by id lets the loop append each row to its set, whose positions must follow
        // the Ids.
        TStatement statement(FDb, "SELECT tenant, class, id, slug, body FROM records ORDER BY tenant, class, id");
        while (statement.Step()) {
            const QString cls = statement.Text(1);
            const QString key = SetKey(statement.Text(0), cls);
            // A parsed record takes its Id and Slug from the body, a text from the columns;
            // PutRecord writes both from the same object, so they agree.
            if (IsParsed(cls))
                FSets[key].FRecords.append(ParseObject(statement.Utf8(4)));
            else
                FTextSets[key].Items.append({statement.Int(2), statement.Text(3), statement.Utf8(4)});
        }
        // Indexed once at the end, since a rebuild for each row would go over the whole set every
        // time.
        for (TTestRecordSet& set : FSets)
            ReindexItems(set.FRecords, set.FById, set.FBySlug);
        for (TTextSet& set : FTextSets)
            ReindexItems(set.Items, set.ById, set.BySlug);
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

TTestServerStore::~TTestServerStore() { sqlite3_close(FDb); }

// Remembers the earlier state, so that the end of a nested guard does not lift the outer one.
TTestServerStore::TReadOnly::TReadOnly() : FWas(GReadOnly) { GReadOnly = true; }

TTestServerStore::TReadOnly::~TReadOnly() { GReadOnly = FWas; }

void TTestServerStore::CheckWritable()
{
    // The flag is thread-local: a guard on one thread does not stop writes on another.
    if (GReadOnly)
        throw ETestStoreWriteNeeded();
}

// The tenant column compares without case (ASCII, as SQLite's NOCASE); the class as it is.
QString TTestServerStore::SetKey(const QString& ATenant, const QString& AClass)
{
    // The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would
    // share a key.
    return ATenant.toLower() + QLatin1Char('\n') + AClass;
}

// FLock is held for this call only, not for the transaction. Writes by any thread go through the
// one connection, so all of them up to Commit or Rollback belong to this transaction, and callers
// must keep unrelated ones out.
void TTestServerStore::Begin()
{
    CheckWritable();
    std::lock_guard lock(FLock);
    Exec("BEGIN");
    FInTransaction = true;
    FTouched.clear();
}

// Memory got the writes as they were made, so only the notes for a rollback are dropped here.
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
    // Must come before the loading below, which would otherwise read the abandoned rows back into
    // memory.
    Exec("ROLLBACK");
    const QHash<QString, QPair<QString, QString>> touched = std::exchange(FTouched, {});
    for (const auto& [tenant, cls] : touched)
        LoadRecords(tenant, cls);
}

void TTestServerStore::LoadRecords(const QString& ATenant, const QString& AClass)
{
    // Replaces the memory copy of one class with what the file holds. It takes no lock itself; the
    // caller must hold FLock.
    TStatement statement(FDb, "SELECT body FROM records WHERE tenant = ? AND class = ? ORDER BY id");
    statement.Bind(ATenant).Bind(AClass);
    const QString key = SetKey(ATenant, AClass);
    FSets.remove(key);
    FTextSets.remove(key);
    while (statement.Step()) {
        const QByteArray json = statement.Utf8(0);
        const QJsonObject record = ParseObject(json);
        if (IsParsed(AClass))
            FSets[key].FRecords.append(record);
        else
            FTextSets[key].Items.append({RecordId(record), RecordSlug(record), json});
    }
    // A class without rows has no entry, because entries are made only while appending; the set is
    // then simply absent.
    if (const auto set = FSets.find(key); set != FSets.end())
        ReindexItems(set->FRecords, set->FById, set->FBySlug);
    if (const auto set = FTextSets.find(key); set != FTextSets.end())
        ReindexItems(set->Items, set->ById, set->BySlug);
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
    // Sequences and settings do not count: a store that holds only those is still empty.
    TStatement statement(FDb, "SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM records)");
    statement.Step();
    return statement.Int(0) == 0;
}

qint64 TTestServerStore::AddUser(const QString& ATenant, const QString& AUsername, const QString& AEmail,
                                 const QString& APassword, const QJsonObject& AProfile)
{
    CheckWritable();
    // FindUser matches user names and e-mails alike, so a new name that equals another user's
    // e-mail is refused too; the table's UNIQUE covers names only. It takes FLock itself, so the
    // test comes before the lock below.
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

// Reads the columns by position: each query that feeds it must select id, tenant, username, email,
// profile in this order.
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
    // One login can match a name or an e-mail; the lowest id wins. The test for an empty e-mail
    // keeps users without one from being matched by it.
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
    // Salt and digest are copied out so that the lock and the statement end before the slow part.
    // An unknown user gives false without any digest being worked out.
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
    // Each change of password gets a new salt, and the digest is worked out before the lock is
    // taken. An unknown id updates no row and raises no error.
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
    // A parsed class gives a copy of the set, so later writes do not change what the caller holds.
    // Any other class is parsed anew on each call, which is the price of keeping it as text.
    if (IsParsed(AClass)) {
        std::lock_guard lock(FLock);
        return FSets.value(SetKey(ATenant, AClass));
    }
    TTestRecordSet set;
    VisitRecords(ATenant, AClass, [&set](const QJsonObject& ARecord) {
        set.FRecords.append(ARecord);
        return true;
    });
    ReindexItems(set.FRecords, set.FById, set.FBySlug);
    return set;
}

QList<QJsonObject> TTestServerStore::Records(const QString& ATenant, const QString& AClass)
{
    return RecordSet(ATenant, AClass).All();
}

void TTestServerStore::VisitRecords(const QString& ATenant, const QString& AClass,
                                    const std::function<bool(const QJsonObject&)>& AVisit)
{
    // RecordSet and VisitRecords call each other, each for the opposite kind of class; the
    // IsParsed test in both is what ends the recursion. The loop runs over a copy without the
    // lock, so AVisit may call the store.
    if (IsParsed(AClass)) {
        const TTestRecordSet set = RecordSet(ATenant, AClass);
        for (const QJsonObject& record : set)
            if (!AVisit(record))
                return;
        return;
    }
    // Each text is parsed just before its visit, so stopping early saves parsing the rest.
    VisitRecordTexts(ATenant, AClass, [&AVisit](const QByteArray& AJson) { return AVisit(ParseObject(AJson)); });
}

bool TTestServerStore::VisitRecordTexts(const QString& ATenant, const QString& AClass,
                                        const std::function<bool(const QByteArray&)>& AVisit)
{
    // False means that the class is kept parsed and nothing was visited, so the caller has to turn
    // to VisitRecords. A visit that AVisit stopped still returns true.
    if (IsParsed(AClass))
        return false;
    // The list is copied under the lock and visited after it is released, so AVisit may itself
    // call methods that lock.
    QList<TText> texts;
    {
        std::lock_guard lock(FLock);
        texts = FTextSets.value(SetKey(ATenant, AClass)).Items;
    }
    for (const TText& text : std::as_const(texts))
        if (!AVisit(text.Json))
            break;
    return true;
}

qsizetype TTestServerStore::RecordCount(const QString& ATenant, const QString& AClass)
{
    std::lock_guard lock(FLock);
    const QString key = SetKey(ATenant, AClass);
    // An unknown tenant or class gives an empty default set, hence 0.
    return IsParsed(AClass) ? FSets.value(key).size() : FTextSets.value(key).Items.size();
}

std::optional<QJsonObject> TTestServerStore::RecordAt(const QString& ATenant, const QString& AClass,
                                                      qsizetype APosition)
{
    std::lock_guard lock(FLock);
    const QString key = SetKey(ATenant, AClass);
    if (IsParsed(AClass)) {
        const auto set = FSets.constFind(key);
        // A position outside the set, -1 included, gives no record and no error.
        if (set == FSets.constEnd() || APosition < 0 || APosition >= set->size())
            return std::nullopt;
        return set->All().at(APosition);
    }
    const auto set = FTextSets.constFind(key);
    if (set == FTextSets.constEnd() || APosition < 0 || APosition >= set->Items.size())
        return std::nullopt;
    return ParseObject(set->Items.at(APosition).Json);
}

qsizetype TTestServerStore::PositionOf(const QString& ATenant, const QString& AClass, const QString& ASlug)
{
    std::lock_guard lock(FLock);
    const QString key = SetKey(ATenant, AClass);
    if (IsParsed(AClass)) {
        const auto set = FSets.constFind(key);
        return set == FSets.constEnd() ? -1 : set->FBySlug.value(ASlug, -1);
    }
    const auto set = FTextSets.constFind(key);
    return set == FTextSets.constEnd() ? -1 : set->BySlug.value(ASlug, -1);
}

std::optional<QJsonObject> TTestServerStore::RecordBySlug(const QString& ATenant, const QString& AClass,
                                                          const QString& ASlug)
{
    // PositionOf answers -1 for an unknown slug, which RecordAt turns into an empty result.
    return RecordAt(ATenant, AClass, PositionOf(ATenant, AClass, ASlug));
}

bool TTestServerStore::HasRecordId(const QString& ATenant, const QString& AClass, qint64 AId)
{
    std::lock_guard lock(FLock);
    const QString key = SetKey(ATenant, AClass);
    if (IsParsed(AClass)) {
        const auto set = FSets.constFind(key);
        return set != FSets.constEnd() && set->Find(AId);
    }
    const auto set = FTextSets.constFind(key);
    return set != FTextSets.constEnd() && set->ById.contains(AId);
}

// A stored record into the memory copy of its class (the caller holds the lock).
void TTestServerStore::PutInMemory(const QString& ATenant, const QString& AClass, const QJsonObject& ARecord,
                                   const QByteArray& AJson)
{
    const QString key = SetKey(ATenant, AClass);
    // The names are kept beside the key because Rollback needs them separately for its query.
    // Further writes to the class only overwrite the same entry.
    if (FInTransaction)
        FTouched.insert(key, {ATenant, AClass});
    if (IsParsed(AClass)) {
        FSets[key].Put(ARecord);
        return;
    }
    TTextSet& set = FTextSets[key];
    QByteArray kept = AJson;
    kept.squeeze(); // held for long: no spare room
    PutItem(set.Items, set.ById, set.BySlug, TText{RecordId(ARecord), RecordSlug(ARecord), kept});
}

void TTestServerStore::PutRecord(const QString& ATenant, const QString& AClass, const QJsonObject& ARecord)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    // The file comes first: if the statement throws, memory has not been touched. REPLACE also
    // deletes a row that holds the same slug under another id, and PutInMemory does the same to
    // the set.
    const QByteArray json = CompactText(ARecord);
    TStatement statement(FDb, "INSERT OR REPLACE INTO records (tenant, class, id, slug, body) VALUES (?, ?, ?, ?, ?)");
    statement.Bind(ATenant).Bind(AClass).Bind(RecordId(ARecord));
    statement.Bind(RecordSlug(ARecord)).Bind(QString::fromUtf8(json));
    statement.Step();
    PutInMemory(ATenant, AClass, ARecord, json);
}

bool TTestServerStore::DeleteRecord(const QString& ATenant, const QString& AClass, const QString& ASlug)
{
    CheckWritable();
    std::lock_guard lock(FLock);
    TStatement statement(FDb, "DELETE FROM records WHERE tenant = ? AND class = ? AND slug = ?");
    statement.Bind(ATenant).Bind(AClass).Bind(ASlug);
    statement.Step();
    // The file decides whether the record existed; when no row went, memory is left alone too.
    if (sqlite3_changes(FDb) == 0)
        return false;
    const QString key = SetKey(ATenant, AClass);
    if (FInTransaction)
        FTouched.insert(key, {ATenant, AClass});
    if (const auto set = FSets.find(key); set != FSets.end()) {
        set->Remove(ASlug);
        // An emptied class loses its entry, as if it had never been stored, which is also the
        // state LoadRecords leaves.
        if (set->isEmpty())
            FSets.erase(set);
    }
    if (const auto set = FTextSets.find(key); set != FTextSets.end()) {
        RemoveItem(set->Items, set->ById, set->BySlug, ASlug);
        if (set->Items.isEmpty())
            FTextSets.erase(set);
    }
    return true;
}

// Hands out 1 on the first call for a name, then 2, 3 and so on. Both statements run under one
// lock, so the value read is the one just written. The number does not look at stored records: Ids
// put in by other means have to be reported through BumpSequence. A rollback takes the numbers
// back as well.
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
    // Raises a sequence and never lowers it: at 7, a bump to 5 leaves 7 and the next Id is 8,
    // while a bump to 20 makes it 21.
    TStatement statement(FDb, "INSERT INTO sequences (tenant, name, value) VALUES (?, ?, ?)"
                              " ON CONFLICT (tenant, name) DO UPDATE SET value = MAX(value, excluded.value)");
    statement.Bind(ATenant).Bind(ASequence).Bind(AValue);
    statement.Step();
}

// A missing key and an empty value both come back empty. Settings have no copy in memory, so a
// rollback needs no reload for them.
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
