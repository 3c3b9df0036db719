#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <typeindex>

struct sqlite3;
struct sqlite3_stmt;

// A user account of one tenant. The profile holds the members of the user-profile record that the user may
// change (FirstName, LastName, NickName, Avatar, SkinName).
struct TTestStoredUser
{
    qint64 Id = 0;
    QString Tenant;
    QString Username;
    QString Email;
    QJsonObject Profile;
};

// The stored records of one class of one tenant as a reader sees them: in Id order, with look-ups by Id and
// Slug and the indexes that route modules derive from them. A copy costs next to nothing and keeps what it
// held when the store changes afterwards, so a reader may go on with it on any thread.
class TTestRecordSet
{
public:
    const QList<QJsonObject>& All() const { return FRecords; }
    QList<QJsonObject>::const_iterator begin() const { return FRecords.cbegin(); }
    QList<QJsonObject>::const_iterator end() const { return FRecords.cend(); }
    qsizetype size() const { return FRecords.size(); }
    bool isEmpty() const { return FRecords.isEmpty(); }
    const QJsonObject& first() const { return FRecords.first(); }
    const QJsonObject& last() const { return FRecords.last(); }

    // The record with that Id or Slug; null when there is none. Valid while this copy lives.
    const QJsonObject* Find(qint64 AId) const;
    const QJsonObject* FindSlug(const QString& ASlug) const;

    // A look-up of type T derived from these records (built by T's constructor from the set, once for every
    // copy of the same records, on the first call from any thread). T's constructor must not ask this set for
    // another index.
    template <class T>
    std::shared_ptr<const T> Index() const
    {
        std::lock_guard lock(FIndexes->Lock);
        std::shared_ptr<const void>& slot = FIndexes->Built[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<const T>(*this);
        return std::static_pointer_cast<const T>(slot);
    }

private:
    friend class TTestServerStore;
    struct TIndexes
    {
        std::mutex Lock;
        std::map<std::type_index, std::shared_ptr<const void>> Built;
    };
    // The store's changes; each leaves the derived indexes to be built again.
    void Put(const QJsonObject& ARecord);
    bool Remove(const QString& ASlug);

    QList<QJsonObject> FRecords;
    QHash<qint64, qsizetype> FById;
    QHash<QString, qsizetype> FBySlug;
    std::shared_ptr<TIndexes> FIndexes = std::make_shared<TIndexes>();
};

// A store write attempted inside TTestServerStore::TReadOnly: the request must run again as a writer.
class ETestStoreWriteNeeded : public std::logic_error
{
public:
    ETestStoreWriteNeeded() : std::logic_error("store: a write inside a read-only request") {}
};

// The SQLite store of the test server: users (passwords kept as salted PBKDF2 digests), records as JSON per
// tenant and class, id sequences and server-wide settings. Every statement binds its values; no text of a
// request is ever part of SQL. The records are also held in memory, read from the file once when the store
// opens and kept in step with every write, so that reading them parses nothing. Each call is safe from any
// thread; the server keeps writers apart from readers so that a request sees one state of the store.
class TTestServerStore
{
public:
    // AFileName ":memory:" gives a fresh in-memory store. AParsedClasses are the classes whose records are
    // held parsed (those that the routes join and read record by record); every other class is held as its
    // JSON text and parsed when read. Throws std::runtime_error when the database cannot be opened or
    // prepared.
    TTestServerStore(const QString& AFileName, const QSet<QString>& AParsedClasses);
    ~TTestServerStore();
    TTestServerStore(const TTestServerStore&) = delete;
    TTestServerStore& operator=(const TTestServerStore&) = delete;

    bool IsEmpty();

    // Users. Tenants and logins are compared without case. AddUser throws std::runtime_error when the login
    // is taken in that tenant.
    qint64 AddUser(const QString& ATenant, const QString& AUsername, const QString& AEmail, const QString& APassword,
                   const QJsonObject& AProfile);
    // By user name or e-mail address.
    std::optional<TTestStoredUser> FindUser(const QString& ATenant, const QString& ALogin);
    std::optional<TTestStoredUser> UserById(qint64 AId);
    bool CheckPassword(qint64 AUserId, const QString& APassword);
    void SetPassword(qint64 AUserId, const QString& APassword);
    void SetProfile(qint64 AUserId, const QJsonObject& AProfile);

    // Records of one class (lower-case class name), in Id order.
    QList<QJsonObject> Records(const QString& ATenant, const QString& AClass);
    TTestRecordSet RecordSet(const QString& ATenant, const QString& AClass);
    // The records of one class one at a time in Id order (each parsed as it comes, for a class held as
    // text) until AVisit returns false; nothing of the store is locked while AVisit runs.
    void VisitRecords(const QString& ATenant, const QString& AClass,
                      const std::function<bool(const QJsonObject&)>& AVisit);
    // For a class held as text: its records' texts one at a time in Id order until AVisit returns false,
    // and true. False for a class held parsed (nothing visited).
    bool VisitRecordTexts(const QString& ATenant, const QString& AClass,
                          const std::function<bool(const QByteArray&)>& AVisit);
    // The number of records of a class, the one at a place of their Id order, and the place of a slug (-1
    // when it is not stored).
    qsizetype RecordCount(const QString& ATenant, const QString& AClass);
    std::optional<QJsonObject> RecordAt(const QString& ATenant, const QString& AClass, qsizetype APosition);
    qsizetype PositionOf(const QString& ATenant, const QString& AClass, const QString& ASlug);
    std::optional<QJsonObject> RecordBySlug(const QString& ATenant, const QString& AClass, const QString& ASlug);
    bool HasRecordId(const QString& ATenant, const QString& AClass, qint64 AId);
    // Stores a record whose Id and Slug are set (replacing one with the same Id).
    void PutRecord(const QString& ATenant, const QString& AClass, const QJsonObject& ARecord);
    bool DeleteRecord(const QString& ATenant, const QString& AClass, const QString& ASlug);

    // The next number of a sequence of a tenant (1, 2, ...).
    qint64 NextId(const QString& ATenant, const QString& ASequence);
    // Makes sure the sequence has passed AValue (records seeded with their own ids).
    void BumpSequence(const QString& ATenant, const QString& ASequence, qint64 AValue);

    QByteArray Setting(const QString& AKey);
    void SetSetting(const QString& AKey, const QByteArray& AValue);

    // Runs AWork inside one transaction (committed unless AWork throws; a rollback also takes back what the
    // records in memory were told).
    template <typename F>
    void InTransaction(F AWork)
    {
        Begin();
        try {
            AWork();
        } catch (...) {
            Rollback();
            throw;
        }
        Commit();
    }

    // While one lives on a thread, every write of that thread throws ETestStoreWriteNeeded instead of
    // writing: the server runs its reading requests so and runs one again as a writer when it throws.
    class TReadOnly
    {
    public:
        TReadOnly();
        ~TReadOnly();
        TReadOnly(const TReadOnly&) = delete;
        TReadOnly& operator=(const TReadOnly&) = delete;

    private:
        bool FWas;
    };

private:
    class TStatement;
    void Exec(const char* ASql);
    TTestStoredUser ReadUser(TStatement& AStatement);
    static void CheckWritable();
    void Begin();
    void Commit();
    void Rollback();
    void LoadRecords(const QString& ATenant, const QString& AClass);
    static QString SetKey(const QString& ATenant, const QString& AClass);

public:
    // A record held as its text: what the look-ups need, and the compact JSON.
    struct TText
    {
        qint64 Id = 0;
        QString Slug;
        QByteArray Json;
    };
    // The records of a class held as text, in Id order.
    struct TTextSet
    {
        QList<TText> Items;
        QHash<qint64, qsizetype> ById;
        QHash<QString, qsizetype> BySlug;
    };

private:
    bool IsParsed(const QString& AClass) const { return FParsedClasses.contains(AClass); }
    void PutInMemory(const QString& ATenant, const QString& AClass, const QJsonObject& ARecord,
                     const QByteArray& AJson);

    mutable std::mutex FLock; // the connection, the records in memory and the transaction
    sqlite3* FDb = nullptr;
    const QSet<QString> FParsedClasses;
    QHash<QString, TTestRecordSet> FSets;             // SetKey -> the records of one class of one tenant (parsed)
    QHash<QString, TTextSet> FTextSets;               // the same for the classes held as text
    QHash<QString, QPair<QString, QString>> FTouched; // SetKey -> (tenant, class) changed in the transaction
    bool FInTransaction = false;
};
