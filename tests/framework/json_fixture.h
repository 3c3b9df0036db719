/*
 * Pairs a record of many property kinds with the JSON text that holds the same values. FillFixture
 * sets the members and FixtureJson returns the text, so a value, property or property order
 * changed in one has to be changed in the other. The text follows the order of the Q_PROPERTY
 * lines, after the base members Id, Slug, Version and Inactive. Nested lists and the nested record
 * are owned by the fixture and reached through read-only accessors.
 */
#pragma once

#include "Zo.DateTime.h"
#include "Zo.JSon.Types.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QObject>

namespace FixtureEnums {
Q_NAMESPACE
enum class TColorEnum { Red, Green, Blue };
// Registers the enumerator names with the meta-object, which is what lets a value travel by name:
// Green appears in the JSON as "Green", not as 1.
Q_ENUM_NS(TColorEnum)
} // namespace FixtureEnums

class TChildDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TChildDto)
    Q_PROPERTY(QString Name MEMBER FName)

public:
    QString FName;
};

class TChildItemDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TChildItemDto)
    Q_PROPERTY(int Qty MEMBER FQty)

public:
    int FQty = 0;
};

// One member of every kind that travels, plus the members that never do.
class TFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TFixtureDto)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(double Amount MEMBER FAmount)
    Q_PROPERTY(bool Active MEMBER FActive)
    Q_PROPERTY(FixtureEnums::TColorEnum Color MEMBER FColor)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(TDateTime StartedAt MEMBER FStartedAt)
    Q_PROPERTY(TDateTime FinishedAt MEMBER FFinishedAt)
    Q_PROPERTY(TDate Day MEMBER FDay)
    Q_PROPERTY(TTime At MEMBER FAt)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(TEncodedString Password MEMBER FPassword)
    Q_PROPERTY(QString FullName READ FullName)
    Q_PROPERTY(TObjectListBase* Children READ Children)
    Q_PROPERTY(TObjectListBase* ChildItems READ ChildItems)
    Q_PROPERTY(TChildDto* Detail READ Detail)
    Q_PROPERTY(QString Parent MEMBER FParent)
    Q_PROPERTY(TStringDictionary Messages MEMBER FMessages)

public:
    // Computed on each call and without a setter, so it has nothing to load into; the expected
    // JSON has no FullName.
    QString FullName() const { return FText + QStringLiteral("!"); }
    TObjectList<TChildDto>* Children() const { return FChildren.get(); }
    TObjectList<TChildItemDto>* ChildItems() const { return FChildItems.get(); }
    TChildDto* Detail() const { return FDetail.get(); }

    int FCount = 0;
    double FAmount = 0.0;
    bool FActive = false;
    FixtureEnums::TColorEnum FColor = FixtureEnums::TColorEnum::Red;
    QString FText;
    TDateTime FStartedAt;
    TDateTime FFinishedAt;
    TDate FDay;
    TTime FAt;
    QByteArray FPicture;
    TEncodedString FPassword;
    QString FParent;
    TStringDictionary FMessages;
    // Created with the record, so a new fixture already has empty lists and a detail to fill; the
    // accessors lend raw pointers and ownership stays here.
    std::unique_ptr<TObjectList<TChildDto>> FChildren = std::make_unique<TObjectList<TChildDto>>();
    std::unique_ptr<TObjectList<TChildItemDto>> FChildItems = std::make_unique<TObjectList<TChildItemDto>>();
    std::unique_ptr<TChildDto> FDetail = std::make_unique<TChildDto>();
};

// A record that only some windows show: a subset of the fixture's members.
class TOtherDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOtherDto)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(QString FullName MEMBER FFullName)

public:
    int FCount = 0;
    QString FText;
    QByteArray FPicture;
    // Here FullName is a stored, writable member, unlike the computed property of the same name in
    // TFixtureDto.
    QString FFullName;
};

// Expects a newly built record: the children are appended, so a second call would leave four, and
// members not set here, such as FFinishedAt, keep what they had.
inline void FillFixture(TFixtureDto& AFixture)
{
    AFixture.SetId(7);
    AFixture.SetSlug(QStringLiteral("abc"));
    AFixture.SetVersion(2);
    AFixture.FCount = 3;
    AFixture.FAmount = 1.5;
    AFixture.FActive = true;
    AFixture.FColor = FixtureEnums::TColorEnum::Green;
    AFixture.FText = QString::fromUtf8("A\xc3\xa7\xc3\xa3o\x01 \xf0\x9f\x98\x80");
    AFixture.FStartedAt = TDateTime::Encode(2024, 1, 2, 3, 4, 5, 6);
    AFixture.FDay = TDate::FromQDate(QDate(2024, 2, 29));
    AFixture.FAt = TTime(0.0);
    // The length is given because the data starts with a zero byte, where a length taken from the
    // C string would be 0. The three bytes become "AAEC" in Base64.
    AFixture.FPicture = QByteArray("\x00\x01\x02", 3);
    AFixture.FPassword = TEncodedString(QStringLiteral("s3cr3t"));
    AFixture.FParent = QStringLiteral("never sent");
    AFixture.FMessages.AddOrSetValue(QStringLiteral("k"), QStringLiteral("v"));
    AFixture.Children()->Add()->FName = QStringLiteral("a");
    AFixture.Children()->Add()->FName = QStringLiteral("b");
    AFixture.Detail()->FName = QStringLiteral("d");
}

inline const char* FixtureJson()
{
    return R"({"Id":7,"Slug":"abc","Version":2,"Inactive":false,"Count":3,"Amount":1.5,"Active":true,)"
           R"("Color":"Green","Text":"A\u00e7\u00e3o\u0001 \ud83d\ude00","StartedAt":"2024-01-02T03:04:05.006Z",)"
           R"("FinishedAt":"","Day":"2024-02-29","At":"00:00:00","Picture":"AAEC","Password":"czNjcjN0",)"
           R"("Children":[{"Name":"a"},{"Name":"b"}],"ChildItems":[],"Detail":{"Name":"d"},"Messages":{"k":"v"}})";
}
