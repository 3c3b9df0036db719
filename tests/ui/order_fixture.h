/*
 * Gives tests a three-level object tree, order to items to operations, and three nested datasets
 * whose fields carry the same names as the objects' properties. Registration comes first, because
 * the datasets refer to the classes by string name. MakeOrder then fills a tree with values
 * computed from positions, so a test can work out what a row should hold. In the datasets, items
 * hang from the orders' Items field and operations from the items' Operations field, so they are
 * set up from the outermost level inwards.
 */
#pragma once

#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QObject>

namespace OrderFixtureEnums {
// Q_ENUM_NS below needs the meta-object this macro declares. Together they let the enum's values
// be looked up by key name, and the datasets declare Status as a string field.
Q_NAMESPACE
enum class TOrderStatusEnum { Draft, Approved, Completed };
Q_ENUM_NS(TOrderStatusEnum)
} // namespace OrderFixtureEnums

// An order with items and their operations: the shape of the production-order window.
class TOrderOperationFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOrderOperationFixtureDto)
    Q_PROPERTY(int OrderItemId MEMBER FOrderItemId)
    Q_PROPERTY(int Sequence MEMBER FSequence)
    Q_PROPERTY(QString Commentary MEMBER FCommentary)
    Q_PROPERTY(int SetupTimeInSeconds MEMBER FSetupTimeInSeconds)
    Q_PROPERTY(bool Finished MEMBER FFinished)

public:
    // Holds the Id of the item that owns the operation. The property name, OrderItemId, is the one
    // given as master field to the operations dataset.
    int FOrderItemId = 0;
    int FSequence = 0;
    QString FCommentary;
    int FSetupTimeInSeconds = 0;
    bool FFinished = false;
};

class TOrderItemFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOrderItemFixtureDto)
    Q_PROPERTY(int OrderId MEMBER FOrderId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(TDateTime FinishedDateTime MEMBER FFinishedDateTime)
    Q_PROPERTY(QString QualifiedCode READ QualifiedCode)
    Q_PROPERTY(TObjectListBase* Operations READ Operations)

public:
    // Derived on each read and has no setter: order 7 with code 2 gives "7.2".
    QString QualifiedCode() const { return QStringLiteral("%1.%2").arg(FOrderId).arg(FCode); }
    // The item keeps ownership; the pointer is valid only as long as the item lives.
    TObjectList<TOrderOperationFixtureDto>* Operations() const { return FOperations.get(); }

    int FOrderId = 0;
    int FCode = 0;
    QString FTitle;
    double FQuantity = 0.0;
    TDateTime FFinishedDateTime;
    // Created with the item, so a new item has an empty list and not a null one. The unique_ptr
    // also makes the class impossible to copy.
    std::unique_ptr<TObjectList<TOrderOperationFixtureDto>> FOperations =
        std::make_unique<TObjectList<TOrderOperationFixtureDto>>();
};

class TOrderFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOrderFixtureDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Quantity MEMBER FQuantity)
    Q_PROPERTY(OrderFixtureEnums::TOrderStatusEnum Status MEMBER FStatus)
    Q_PROPERTY(TDateTime CreatedAt MEMBER FCreatedAt)
    Q_PROPERTY(TDate DeliveryDate MEMBER FDeliveryDate)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(qint64 Barcode MEMBER FBarcode)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TObjectList<TOrderItemFixtureDto>* Items() const { return FItems.get(); }

    QString FTitle;
    double FQuantity = 0.0;
    OrderFixtureEnums::TOrderStatusEnum FStatus = OrderFixtureEnums::TOrderStatusEnum::Draft;
    TDateTime FCreatedAt;
    TDate FDeliveryDate;
    QByteArray FPicture;
    qint64 FBarcode = 0;
    // Same ownership as the operations of an item: deleting the order deletes its items and,
    // through them, their operations.
    std::unique_ptr<TObjectList<TOrderItemFixtureDto>> FItems = std::make_unique<TObjectList<TOrderItemFixtureDto>>();
};

inline void RegisterOrderFixture()
{
    // All three levels are registered together, since an order's lists hold the other two classes.
    TModel::RegisterDto<TOrderFixtureDto>();
    TModel::RegisterDto<TOrderItemFixtureDto>();
    TModel::RegisterDto<TOrderOperationFixtureDto>();
}

// An order of ANumber with AItems items of AOperations operations each; Ids, slugs and codes follow the
// position so that every row is told apart.
inline std::unique_ptr<TOrderFixtureDto> MakeOrder(int ANumber, int AItems, int AOperations)
{
    auto order = std::make_unique<TOrderFixtureDto>();
    order->SetId(ANumber);
    order->SetSlug(QStringLiteral("order%1").arg(ANumber));
    order->SetVersion(3);
    // The emoji lies outside the basic plane and takes two UTF-16 units in a QString, so the
    // title's size() is one more than its visible characters.
    order->FTitle = QString::fromUtf8("Pedido n\u00ba %1 \U0001F600").arg(ANumber);
    order->FQuantity = 10;
    order->FStatus = OrderFixtureEnums::TOrderStatusEnum::Approved;
    order->FCreatedAt = TDateTime::Encode(2024, 3, 4, 5, 6, 7, 890);
    order->FDeliveryDate = TDate::FromQDate(QDate(2024, 4, 1));
    // The length is explicit because the data contains a zero byte; without it only the four bytes
    // before the zero would be kept.
    order->FPicture = QByteArray("\x89PNG\x00\x01", 6);
    // Too large for a 32-bit integer, so it shows whether a conversion keeps all 64 bits.
    order->FBarcode = Q_INT64_C(7891234567890);
    // Counting starts at 1, and a count of zero leaves the list empty.
    for (int i = 1; i <= AItems; ++i) {
        TOrderItemFixtureDto* item = order->Items()->Add();
        // Item 2 of order 7 gets Id 702, and its operation 3 gets 70203. Ids stay distinct up to
        // 100 children per parent; item 101 of order 1 would share 201 with item 1 of order 2.
        item->SetId(ANumber * 100 + i);
        item->SetSlug(QStringLiteral("item%1-%2").arg(ANumber).arg(i));
        item->FOrderId = ANumber;
        item->FCode = i;
        item->FTitle = QStringLiteral("Item %1").arg(i);
        item->FQuantity = 1.5 * i;
        // Just the second item is inactive, so an order needs at least two items to have one.
        item->SetInactive(i == 2);
        for (int o = 1; o <= AOperations; ++o) {
            TOrderOperationFixtureDto* operation = item->Operations()->Add();
            operation->SetId(item->Id() * 100 + o);
            operation->SetSlug(QStringLiteral("op%1-%2-%3").arg(ANumber).arg(i).arg(o));
            operation->FOrderItemId = item->Id();
            operation->FSequence = o * 10;
            // Operations after the first keep a null commentary, which gives tests both a filled
            // and an empty text.
            operation->FCommentary = o == 1 ? QStringLiteral("primeira") : QString();
            operation->FSetupTimeInSeconds = 60 * o;
            // Only the last operation is finished. With a single operation, that one is both
            // finished and commented.
            operation->FFinished = o == AOperations;
        }
    }
    return order;
}

// The three object datasets of an order window, declared as the window definitions declare them.
struct TOrderDataSets
{
    // Members are destroyed in reverse order, so each detail dataset goes before the one whose
    // field it is linked to. Keep the declarations in this order.
    TObjectDataSet Orders;
    TObjectDataSet Items;
    TObjectDataSet Operations;

    // The width applies to the order's Title alone; the item's Title stays at 100.
    explicit TOrderDataSets(int ATitleWidth = 100)
    {
        Orders.setObjectName(QStringLiteral("odsMaster"));
        Items.setObjectName(QStringLiteral("odsItem"));
        Operations.setObjectName(QStringLiteral("odsItemOperation"));
        Orders.SetObjectClass(QStringLiteral("TOrderFixtureDto"));
        Items.SetObjectClass(QStringLiteral("TOrderItemFixtureDto"));
        Operations.SetObjectClass(QStringLiteral("TOrderOperationFixtureDto"));
        // Names the field in the detail that holds the parent's Id, here OrderId in each item.
        Items.SetMasterField(QStringLiteral("OrderId"));
        Operations.SetMasterField(QStringLiteral("OrderItemId"));
        AddMainFields(Orders);
        Orders.AddFieldDef(QStringLiteral("Title"), ftString, ATitleWidth);
        Orders.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        Orders.AddFieldDef(QStringLiteral("Status"), ftString, 20);
        Orders.AddFieldDef(QStringLiteral("CreatedAt"), ftDateTime);
        Orders.AddFieldDef(QStringLiteral("DeliveryDate"), ftDate);
        Orders.AddFieldDef(QStringLiteral("Picture"), ftBlob);
        // The property is a qint64 but the field is text; 20 characters leave room for the 13
        // digits MakeOrder uses.
        Orders.AddFieldDef(QStringLiteral("Barcode"), ftString, 20);
        Orders.AddFieldDef(QStringLiteral("Items"), ftDataSet);
        // Created before the items are linked, because that link takes the address of this
        // dataset's Items field.
        Orders.CreateDataSet();
        AddMainFields(Items);
        Items.AddFieldDef(QStringLiteral("OrderId"), ftInteger);
        Items.AddFieldDef(QStringLiteral("Code"), ftInteger);
        Items.AddFieldDef(QStringLiteral("Title"), ftString, 100);
        Items.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        Items.AddFieldDef(QStringLiteral("FinishedDateTime"), ftDateTime);
        // Marked as calculated to match the property, which can be read but not written.
        Items.AddFieldDef(QStringLiteral("QualifiedCode"), ftString, 20, fkCalculated);
        Items.AddFieldDef(QStringLiteral("Operations"), ftDataSet);
        Items.SetDataSetField(&Orders.FieldByName(QStringLiteral("Items")));
        Items.CreateDataSet();
        // Orders the items by Code, whatever their position in the list.
        Items.SetIndexFieldNames(QStringLiteral("Code"));
        AddMainFields(Operations);
        Operations.AddFieldDef(QStringLiteral("OrderItemId"), ftInteger);
        Operations.AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        Operations.AddFieldDef(QStringLiteral("Commentary"), ftString, 500);
        Operations.AddFieldDef(QStringLiteral("SetupTimeInSeconds"), ftInteger);
        Operations.AddFieldDef(QStringLiteral("Finished"), ftBoolean);
        // The same step one level down: the field belongs to Items, which has to be created by
        // now.
        Operations.SetDataSetField(&Items.FieldByName(QStringLiteral("Operations")));
        Operations.CreateDataSet();
        Operations.SetIndexFieldNames(QStringLiteral("Sequence"));
    }

    // Adds the fields all three levels share; their values are set through the base class setters
    // in MakeOrder.
    static void AddMainFields(TDataSet& ADataSet)
    {
        ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
        ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
        ADataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
        ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    }
};
