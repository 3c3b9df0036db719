/*
 * Defines record and search windows for job types, and a record window for the order fixture that
 * writes down which hooks ran. Each constructor sets up the dataset it inherits, giving it a class
 * name and fields, and the order window adds two nested datasets below it. The order window
 * appends each hook to a log and then calls an optional callback, so a test can check the sequence
 * or act in the middle of it. RegisterRecordWindowsFixture has to run before the classes are
 * looked up by name.
 */
#pragma once

#include "Base.DataForm.Services.h"
#include "Base.FormRegistry.h"
#include "Business.JobType.Dto.h"
#include "Business.MainDto.MultiRecord.BaseForm.h"
#include "Business.MainDto.SearchRecord.BaseForm.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "order_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// A record window for a simple master-data class (registered by the tests only).
class TJobTypeMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    // Fields are only defined here; the constructor does not create the dataset itself.
    explicit TJobTypeMainForm(QWidget* AOwner = nullptr) : TMainDtoMultiRecordBaseForm(AOwner)
    {
        setWindowTitle(QStringLiteral("Tipo de trabalho"));
        odsMaster()->SetObjectClass(QStringLiteral("TJobTypeDto"));
        odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 100);
        odsMaster()->AddFieldDef(QStringLiteral("UsesBatchTransfer"), ftBoolean);
        auto* form = new QFormLayout();
        FName = new QLineEdit(LayoutGroupContent());
        FName->setObjectName(QStringLiteral("ctName"));
        // The dynamic property carries the name of the dataset field the editor stands for, so it
        // must match the field definition above.
        FName->setProperty("dataField", QStringLiteral("Name"));
        auto* label = new QLabel(QStringLiteral("Nome"), LayoutGroupContent());
        label->setBuddy(FName);
        form->addRow(label, FName);
        auto* batch = new QCheckBox(QString::fromUtf8("Transferência em lote"), LayoutGroupContent());
        batch->setProperty("dataField", QStringLiteral("UsesBatchTransfer"));
        // The empty label puts the check box in the editor column, in line with the name.
        form->addRow(QString(), batch);
        // The cast is unchecked and relies on the base form giving this group a vertical layout.
        // addLayout also takes ownership of the form layout, which has no parent until then.
        static_cast<QVBoxLayout*>(LayoutGroupContent()->layout())->addLayout(form);
        // Takes up the spare height so the rows stay at the top.
        static_cast<QVBoxLayout*>(LayoutGroupContent()->layout())->addStretch();
    }
    VW_CLASS_NAME("TJobTypeMainForm")

    QLineEdit* FName = nullptr;
};

class TJobTypeSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobTypeSearchForm(QWidget* AOwner = nullptr) : TMainDtoSearchRecordBaseForm(AOwner)
    {
        odsRecords()->SetObjectClass(QStringLiteral("TJobTypeDto"));
        // One call gives the field's name, type and size together with the column caption.
        AddGridField(QStringLiteral("Name"), ftString, 100, QStringLiteral("Nome"));
        AddGridField(QStringLiteral("UsesBatchTransfer"), ftBoolean, 0, QString::fromUtf8("Transferência em lote"));
    }
    VW_CLASS_NAME("TJobTypeSearchForm")
};

// The order with items and operations as a record window, with a log of its hooks.
class TOrderFixtureMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TOrderFixtureMainForm(QWidget* AOwner = nullptr) : TMainDtoMultiRecordBaseForm(AOwner)
    {
        setWindowTitle(QString::fromUtf8("Ordem de Produção"));
        // Declares a subset of the order's properties: CreatedAt, DeliveryDate, Picture and
        // Barcode have no field here.
        odsMaster()->SetObjectClass(QStringLiteral("TOrderFixtureDto"));
        odsMaster()->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        odsMaster()->AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        odsMaster()->AddFieldDef(QStringLiteral("Status"), ftString, 20);
        odsMaster()->AddFieldDef(QStringLiteral("Items"), ftDataSet);
        // The arguments follow the links in TOrderDataSets: parent dataset, its nested field,
        // object name, class and master field. The Items field is defined first because this call
        // refers to it by name.
        FItems = NewNestedDataSet(odsMaster(), QStringLiteral("Items"), QStringLiteral("odsItem"),
                                  QStringLiteral("TOrderItemFixtureDto"), QStringLiteral("OrderId"));
        FItems->AddFieldDef(QStringLiteral("OrderId"), ftInteger);
        FItems->AddFieldDef(QStringLiteral("Code"), ftInteger);
        FItems->AddFieldDef(QStringLiteral("Title"), ftString, 100);
        FItems->AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        FItems->AddFieldDef(QStringLiteral("Operations"), ftDataSet);
        // Hangs from FItems and not from the master, which makes it the third level.
        FOperations = NewNestedDataSet(FItems, QStringLiteral("Operations"), QStringLiteral("odsItemOperation"),
                                       QStringLiteral("TOrderOperationFixtureDto"), QStringLiteral("OrderItemId"));
        FOperations->AddFieldDef(QStringLiteral("OrderItemId"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Commentary"), ftString, 500);
        FOperations->AddFieldDef(QStringLiteral("SetupTimeInSeconds"), ftInteger);
        FOperations->AddFieldDef(QStringLiteral("Finished"), ftBoolean);
    }
    VW_CLASS_NAME("TOrderFixtureMainForm")

    TObjectDataSet* FItems = nullptr;
    TObjectDataSet* FOperations = nullptr;
    // Hook names in the order they ran, each followed by the snackbar text in brackets if one was
    // showing.
    QStringList FLog;
    int FProcessCalls = 0;
    // Called after each hook was logged, with the hook's name.
    std::function<void(const QString&)> OnHook;

    using TMainDtoMultiRecordBaseForm::BuildChanges;
    using TMainDtoMultiRecordBaseForm::LoadObjectToDataSet;

protected:
    // A DoAfterSave that runs while the snackbar shows "Salvo" is logged as "DoAfterSave [Salvo]";
    // with no snackbar, or an empty one, just the name is logged. The entry is added before OnHook
    // runs, so the callback already finds it in FLog.
    void Log(const QString& AHook)
    {
        // What the snackbar showed when the hook ran tells the order of the two.
        const QString snackbar = TDialogsSnackbar::IsShowing() ? TDialogsSnackbar::SharedLabel()->text() : QString();
        FLog.append(snackbar.isEmpty() ? AHook : AHook + QStringLiteral(" [") + snackbar + QStringLiteral("]"));
        if (OnHook)
            OnHook(AHook);
    }
    // This and the hooks below only log. They do not call the base class, so a default behaviour
    // there does not run in this window.
    void DoAfterNew() override { Log(QStringLiteral("DoAfterNew")); }
    void DoAfterEdit() override { Log(QStringLiteral("DoAfterEdit")); }
    void DoBeforeDelete() override { Log(QStringLiteral("DoBeforeDelete")); }
    void DoAfterInsert() override { Log(QStringLiteral("DoAfterInsert")); }
    void DoAfterUpdate() override { Log(QStringLiteral("DoAfterUpdate")); }
    void DoAfterSave() override { Log(QStringLiteral("DoAfterSave")); }
    void DoAfterDelete() override { Log(QStringLiteral("DoAfterDelete")); }
    void DoAfterFirst() override { Log(QStringLiteral("DoAfterFirst")); }
    void DoAfterLast() override { Log(QStringLiteral("DoAfterLast")); }
    void ProcessPendingMessages() override
    {
        // Counted before the base call, so a call that throws is counted too. Unlike the hooks,
        // this override still does the base work.
        ++FProcessCalls;
        TMainDtoMultiRecordBaseForm::ProcessPendingMessages();
    }
};

inline void RegisterRecordWindowsFixture()
{
    // The data classes go first, as the forms refer to them by name.
    RegisterOrderFixture();
    TModel::RegisterDto<TJobTypeDto>();
    TFormRegistry::Register<TJobTypeMainForm>();
    TFormRegistry::Register<TJobTypeSearchForm>();
    TFormRegistry::Register<TOrderFixtureMainForm>();
}
