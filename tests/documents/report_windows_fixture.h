/*
 * Supplies report modules and a matching template for tests that print orders.
 * TOrderFixtureReportModule declares three nested datasets in its constructor and fills them from
 * one order in LoadDataObject. OrderTemplate composes JSON bands that refer to those datasets and
 * their fields by name, so a renamed dataset or field has to be changed on both sides. A second
 * module exists to fail while it reads its data.
 */
#pragma once

#include "../ui/order_fixture.h"
#include "Base.ReportModule.h"
#include "Zo.DataSet.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A report module over one order with its items and their operations: three datasets nested two levels
// deep, as the templates of the order print-outs read them.
class TOrderFixtureReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    // Declared from the outside in: each level is created before the next one asks it for its
    // nested field through FieldByName.
    explicit TOrderFixtureReportModule(QObject* AOwner = nullptr) : TBaseReportModule(AOwner)
    {
        FOrder = NewDataSet(QStringLiteral("cdsOrder"));
        FOrder->AddFieldDef(QStringLiteral("Id"), ftInteger);
        FOrder->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        FOrder->AddFieldDef(QStringLiteral("Items"), ftDataSet);
        FOrder->CreateDataSet();
        FItem = NewDataSet(QStringLiteral("cdsOrderItem"));
        FItem->AddFieldDef(QStringLiteral("Code"), ftInteger);
        FItem->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        FItem->AddFieldDef(QStringLiteral("Operations"), ftDataSet);
        // Makes the item rows live inside the order's Items field; the operations are tied to the
        // item in the same way further down.
        FItem->SetDataSetField(&FOrder->FieldByName(QStringLiteral("Items")));
        FItem->CreateDataSet();
        FOperation = NewDataSet(QStringLiteral("cdsOrderItemOperation"));
        FOperation->AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        FOperation->AddFieldDef(QStringLiteral("Commentary"), ftString, 100);
        FOperation->SetDataSetField(&FItem->FieldByName(QStringLiteral("Operations")));
        FOperation->CreateDataSet();
    }
    VW_CLASS_NAME("TOrderFixtureReportModule")

    TDataSet* cdsOrder() const { return FOrder; }
    TDataSet* cdsOrderItem() const { return FItem; }
    TDataSet* cdsOrderItemOperation() const { return FOperation; }

protected:
    // Walks the order depth first and posts each parent row before appending its children, since
    // nested rows belong to the parent row that is current at that moment. An order with two
    // items, having two and one operations, gives one order row, two item rows and three operation
    // rows.
    void LoadDataObject(const TReportData& ADataObject) override
    {
        const TOrderFixtureDto& order = DataRecord<TOrderFixtureDto>(ADataObject);
        FOrder->Append();
        FOrder->FieldByName(QStringLiteral("Id")).SetAsInteger(order.Id());
        FOrder->FieldByName(QStringLiteral("Title")).SetAsString(order.FTitle);
        FOrder->Post();
        for (qsizetype i = 0; i < order.Items()->Count(); ++i) {
            const TOrderItemFixtureDto* item = order.Items()->Items(i);
            FItem->Append();
            FItem->FieldByName(QStringLiteral("Code")).SetAsInteger(item->FCode);
            FItem->FieldByName(QStringLiteral("Title")).SetAsString(item->FTitle);
            FItem->Post();
            for (qsizetype o = 0; o < item->Operations()->Count(); ++o) {
                const TOrderOperationFixtureDto* operation = item->Operations()->Items(o);
                FOperation->Append();
                FOperation->FieldByName(QStringLiteral("Sequence")).SetAsInteger(operation->FSequence);
                FOperation->FieldByName(QStringLiteral("Commentary")).SetAsString(operation->FCommentary);
                FOperation->Post();
            }
        }
        // Leaves the order dataset on its first row for whoever reads it next.
        FOrder->First();
    }

private:
    // Set once in the constructor from NewDataSet; this class does not delete them.
    TDataSet* FOrder = nullptr;
    TDataSet* FItem = nullptr;
    TDataSet* FOperation = nullptr;
};

// A module whose construction fails (the data is not what it reads).
class TFailingFixtureReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    using TBaseReportModule::TBaseReportModule;
    VW_CLASS_NAME("TFailingFixtureReportModule")

protected:
    // The returned list is dropped on purpose: what counts is the error raised when the data is
    // not a list of orders.
    void LoadDataObject(const TReportData& ADataObject) override { (void)DataList<TOrderFixtureDto>(ADataObject); }
};

namespace ReportFixture {

// Position and size are fixed except for the top, so two texts in one band need different tops to
// stay apart.
inline QJsonObject Text(const QString& AName, double ATop, const QString& AText)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("Text")},
                       {QStringLiteral("name"), AName},
                       {QStringLiteral("left"), 0},
                       {QStringLiteral("top"), ATop},
                       {QStringLiteral("width"), 180},
                       {QStringLiteral("height"), 5},
                       {QStringLiteral("text"), AText}};
}

// Builds one band of height 6, enough for a Text of height 5 placed at top 0. The dataset and the
// child bands are optional: their keys are left out when empty, as in the title and summary bands,
// instead of being written as empty values.
inline QJsonObject Band(const QString& AType, const QString& AName, const QJsonArray& AObjects,
                        const QString& ADataSet = {}, const QJsonArray& ABands = {})
{
    QJsonObject band{{QStringLiteral("type"), AType},
                     {QStringLiteral("name"), AName},
                     {QStringLiteral("height"), 6},
                     {QStringLiteral("objects"), AObjects}};
    if (!ADataSet.isEmpty())
        band.insert(QStringLiteral("dataSet"), ADataSet);
    if (!ABands.isEmpty())
        band.insert(QStringLiteral("bands"), ABands);
    return band;
}

// The order with its items and their operations (detail bands bound to the nested datasets), the user's
// e-mail and the company; AHeading tells templates apart.
inline QByteArray OrderTemplate(const QString& AHeading = QStringLiteral("Ordem impressa"))
{
    // Built from the innermost band outwards, because a JSON object is copied into its parent: a
    // change made to operations after items exists would not reach the document.
    const QJsonObject operations =
        Band(QStringLiteral("DetailData"), QStringLiteral("Operations"),
             {Text(QStringLiteral("OperationText"), 0,
                   QStringLiteral("Operacao [cdsOrderItemOperation.Sequence] [cdsOrderItemOperation.Commentary]"))},
             QStringLiteral("cdsOrderItemOperation"));
    const QJsonObject items =
        Band(QStringLiteral("DetailData"), QStringLiteral("Items"),
             {Text(QStringLiteral("ItemText"), 0, QStringLiteral("Item [cdsOrderItem.Code]: [cdsOrderItem.Title]"))},
             QStringLiteral("cdsOrderItem"), {operations});
    // The nesting of the bands mirrors that of the datasets: orders hold items, and items hold
    // operations. Bracketed names have the form dataset.field.
    const QJsonObject orders = Band(QStringLiteral("MasterData"), QStringLiteral("Orders"),
                                    {Text(QStringLiteral("OrderText"), 0, QStringLiteral("Ordem [cdsOrder.Id]"))},
                                    QStringLiteral("cdsOrder"), {items});
    const QJsonObject title = Band(QStringLiteral("ReportTitle"), QStringLiteral("Title"),
                                   {Text(QStringLiteral("HeadingText"), 0, AHeading)});
    // cdsCurrentUser is not among the three datasets of the order module, so the report needs it
    // from elsewhere.
    const QJsonObject summary =
        Band(QStringLiteral("ReportSummary"), QStringLiteral("Summary"),
             {Text(QStringLiteral("UserText"), 0, QStringLiteral("Emitido por [cdsCurrentUser.Email]"))});
    // The bands stand in the order title, orders, summary; the item and operation bands are
    // reached only through the orders band.
    const QJsonObject document{{QStringLiteral("format"), QStringLiteral("vorlan-report")},
                               {QStringLiteral("version"), 1},
                               {QStringLiteral("bands"), QJsonArray{title, orders, summary}}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace ReportFixture
