#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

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

// The SQLite store of the test server: users (passwords kept as salted PBKDF2 digests), records as JSON per
// tenant and class, id sequences and server-wide settings. Every statement binds its values; no text of a
// request is ever part of SQL. Not thread-safe: the server serialises access.
class TTestServerStore
{
public:
    // AFileName ":memory:" gives a fresh in-memory store. Throws std::runtime_error when the database
    // cannot be opened or prepared.
    explicit TTestServerStore(const QString& AFileName);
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

    // Runs AWork inside one transaction (committed unless AWork throws).
    template <typename F>
    void InTransaction(F AWork)
    {
        Exec("BEGIN");
        try {
            AWork();
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
        Exec("COMMIT");
    }

private:
    class TStatement;
    void Exec(const char* ASql);
    TTestStoredUser ReadUser(TStatement& AStatement);

    sqlite3* FDb = nullptr;
};
