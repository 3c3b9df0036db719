#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

// The query that a list request carries in its parameters "condition", "pagination", "sort" and
// "options", decoded and applied to the stored records of one class. Records are filtered in memory, so no
// text of a request ever becomes SQL.
enum class TTestRelation {
    Equal,
    Different,
    LessThan,
    LessThanOrEqual,
    GreatherThan,
    GreatherThanOrEqual,
    StartsWith,
    EndsWith,
    Contains,
    IsNull,
    IsNotNull
};

enum class TTestFieldType { String, Integer, Float, DateTime, Boolean };

struct TTestCriterion
{
    QString Field;
    TTestFieldType FieldType = TTestFieldType::String;
    TTestRelation Relation = TTestRelation::Equal;
    QString Text;      // the value as sent
    double Number = 0; // ftInteger, ftFloat, ftBoolean (0 or 1), ftDateTime (milliseconds since 1970)
};

// A member of a record by the field name that a criterion gives, found as TestRecordMember finds it;
// undefined when there is none. Lets a route test the criteria against what a row will hold before it
// builds the row.
using TTestMemberOf = std::function<QJsonValue(const QString& AField)>;

struct TTestCondition
{
    bool IsOr = false;
    std::vector<TTestCriterion> Items;
    std::vector<TTestCondition> Conditions;

    // A condition without criteria and without non-empty children restricts nothing and is left out of its
    // parent's AND or OR.
    bool IsEmpty() const;
    bool Matches(const QJsonObject& ARecord) const;
    bool Matches(const TTestMemberOf& AMemberOf) const;
};

struct TTestSortItem
{
    QString Field;
    bool Descending = false;
};

class TTestQuery
{
public:
    // The four parameter values as the HTTP layer decoded them (still percent-encoded Base64); a missing
    // or blank value leaves that part at its default. Throws ETestServerError (400) for a value that does
    // not decode, a wire object with members of the wrong type, an unknown relation or logic, or a value
    // that does not convert to its field type.
    static TTestQuery FromParams(const QByteArray& ACondition, const QByteArray& APagination, const QByteArray& ASort,
                                 const QByteArray& AOptions);

    TTestCondition Condition;
    std::vector<TTestSortItem> Sort;
    int Limit = 0; // 0: no limit
    int Offset = 0;
    // Without "options" the defaults of a new query apply: blobs yes, details no. With it, each flag as
    // stated (a missing key is false).
    bool LoadBlobs = true;
    bool LoadDetails = false;

    // Filter, sort (stable; records without a sort come in Id order as stored), then offset and limit;
    // finally blob members and nested lists are left out when the options say so.
    QList<QJsonObject> Apply(const QList<QJsonObject>& ARecords) const;
    // The steps of Apply after the filter, for records that a route filtered itself (in their stored order).
    QList<QJsonObject> Arrange(QList<QJsonObject> AMatching) const;
    // One record without the members that the options leave out.
    QJsonObject Shape(const QJsonObject& ARecord) const;
    // The order, offset and limit of Arrange over ACount rows that a route holds in a form of its own
    // (rows without pictures or nested lists): AMemberOf(row, field) reads a member of a row as
    // TestRecordMember would read it. The row numbers in the answer's order.
    QList<qsizetype>
    ArrangeRows(qsizetype ACount,
                const std::function<QJsonValue(qsizetype ARow, const QString& AField)>& AMemberOf) const;

    // Members that hold pictures and files (Base64 text); left out when blobs are not asked for.
    static bool IsBlobMember(const QString& AKey);
    // Record members that are lists of records (details); left out when details are not asked for.
    static bool IsDetailMember(const QJsonValue& AValue);
};

// The record member named AField, compared without case; undefined when the record has none.
QJsonValue TestRecordMember(const QJsonObject& ARecord, const QString& AField);
