#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// Text whose JSON form is Base64 (credential records use it for passwords). Base64 is an encoding, not
// protection: what protects the value on the wire is TLS.
class TEncodedString
{
public:
    TEncodedString() = default;
    TEncodedString(QString AValue) : FValue(std::move(AValue)) {}

    const QString& Value() const { return FValue; }
    operator const QString&() const { return FValue; }
    bool IsEmpty() const { return FValue.isEmpty(); }
    friend bool operator==(const TEncodedString& A, const TEncodedString& B) { return A.FValue == B.FValue; }

private:
    QString FValue;
};

// A dictionary of texts that keeps the order its entries arrived in; travels as a JSON object.
class TStringDictionary
{
public:
    using TEntry = QPair<QString, QString>;

    void AddOrSetValue(const QString& AKey, const QString& AValue);
    bool TryGetValue(const QString& AKey, QString& AValue) const;
    bool ContainsKey(const QString& AKey) const;
    void Clear() { FEntries.clear(); }
    qsizetype Count() const { return FEntries.size(); }
    bool IsEmpty() const { return FEntries.isEmpty(); }
    const QList<TEntry>& Entries() const { return FEntries; }
    friend bool operator==(const TStringDictionary& A, const TStringDictionary& B) { return A.FEntries == B.FEntries; }

private:
    QList<TEntry> FEntries;
};

Q_DECLARE_METATYPE(TEncodedString)
Q_DECLARE_METATYPE(TStringDictionary)
