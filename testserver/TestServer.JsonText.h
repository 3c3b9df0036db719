#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

// The top-level members of a record held as its compact JSON text (as QJsonDocument writes it), found
// without building the object: a list route reads the few members its criteria name and writes the text
// again without its nested lists, byte for byte what parsing, stripping and writing the object would give.
class TTestJsonMembers
{
public:
    // False when AText is not such an object (or has a key that is not plain ASCII): read it parsed then.
    // The members point into AText, which must outlive them.
    bool Read(const QByteArray& AText);

    // The member named AField as TestRecordMember finds it (trimmed; exact, else without case); undefined
    // when there is none.
    QJsonValue Value(const QString& AField) const;
    // The object again, without the members that are lists of records when AWithoutDetails.
    void Append(QByteArray& AOut, bool AWithoutDetails) const;

private:
    struct TMember
    {
        QByteArrayView Key;  // without its quotes
        QByteArrayView Text; // the whole member: "key":value
        QByteArrayView Value;
        bool Detail = false; // a list of records (an array whose items are all objects, or an empty one)
    };
    const TMember* Find(const QString& AField) const;

    QByteArrayView FText;
    QList<TMember> FMembers;
};
