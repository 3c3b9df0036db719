/*
 * Offers the operation masks in a read-only grid over an in-memory dataset and returns the slug of
 * the row the user settles on. The constructor builds the labels, the dataset and the grid, then
 * starts a background read that fills the dataset while the window is locked. The dataset's
 * current row is the selection: GetOperationMaskSlug reads it from the dialog after the modal loop
 * ends, so the dialog object must outlive ShowModal.
 */
#include "Business.ProdOrd.ImportOperationMask.DialogForm.h"

#include "Base.DataSetGrid.h"
#include "Business.OperationMask.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Model.h"
#include "Zo.Querying.Impl.h"
#include "Zo.Widgets.Types.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

TProdOrdImportOperationMaskDialogForm::TProdOrdImportOperationMaskDialogForm(const QString& AItemDescription,
                                                                             QWidget* AOwner)
    : TBaseDialogForm(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdImportOperationMaskDialogForm"));
    setWindowTitle(QString::fromUtf8("Importar operações da máscara"));
    // A layout the base class already put on the content widget is reused; a new one is made only
    // when the cast finds no vertical layout.
    auto* layout = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    if (!layout)
        layout = new QVBoxLayout(LayoutGroupContent());

    FHeader = new QLabel(LayoutGroupContent());
    FHeader->setObjectName(QStringLiteral("lblHeader"));
    // Plain text keeps an item description with characters such as < or & from being read as rich
    // text, which QLabel would otherwise detect by itself.
    FHeader->setTextFormat(Qt::PlainText);
    FHeader->setWordWrap(true);
    FHeader->setText(QString::fromUtf8("Selecione abaixo qual a máscara que deseja importar para o item de produção \"")
                     + AItemDescription + QStringLiteral("\"."));
    layout->addWidget(FHeader);
    FWarning = new QLabel(LayoutGroupContent());
    FWarning->setObjectName(QStringLiteral("lblWarning"));
    FWarning->setTextFormat(Qt::PlainText);
    FWarning->setWordWrap(true);
    FWarning->setText(QString::fromUtf8("As operações cadastradas atualmente no item da produção \"") + AItemDescription
                      + QString::fromUtf8("\" serão apagadas e substituídas pelas que estão contidas na máscara."));
    layout->addWidget(FWarning);

    FMasks = new TObjectDataSet(this);
    FMasks->setObjectName(QStringLiteral("cdsMasks"));
    // Slug has no grid column, but it must stay among the fields because it is the value the
    // dialog returns.
    FMasks->SetObjectClass(QStringLiteral("TOperationMaskDto"));
    FMasks->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FMasks->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FMasks->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FMasks->AddFieldDef(QStringLiteral("Title"), ftString, 50);
    FMasks->CreateDataSet();
    FMasks->SetLogChanges(false);
    FMasks->SetIndexFieldNames(QStringLiteral("Title"));

    TDataSetGridOptions options;
    options.Buttons = 0;
    options.ShowInfo = false;
    options.FindPanel = TDataSetGridOptions::TFindPanel::Hidden;
    options.ReadOnly = true;
    options.ViewObjectName = QStringLiteral("grdMasks");
    FGrid = new TDataSetGrid(FMasks, {{QStringLiteral("Title"), QString::fromUtf8("Título da máscara"), true}}, options,
                             LayoutGroupContent());
    FGrid->setObjectName(QStringLiteral("grdMasksGrid"));
    layout->addWidget(FGrid, 1);
    // A double click takes the same path as OK, so the check for an empty list covers both.
    connect(FGrid->View(), &QAbstractItemView::doubleClicked, this, [this] { acOkExecute(); });

    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
    resize(560, 420);
    LoadMasks();
}

QTableView* TProdOrdImportOperationMaskDialogForm::grdMasks() const { return FGrid->View(); }

void TProdOrdImportOperationMaskDialogForm::LoadMasks()
{
    // The callbacks share one holder: the shared pointer can be copied into each of them, while
    // the inner unique pointer, filled by the worker, keeps sole ownership of the list.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TOperationMaskDto>>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitForm();
            FMasks->EmptyDataSet();
        })
        ->SetOnExecute([list] {
            std::shared_ptr<IQuerying> query = TQuerying::New();
            query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
            *list = TMainDtoController::SelectAll<TOperationMaskDto>(query);
        })
        ->SetOnSuccess([this, list] {
            // With no list the dataset stays as the start step left it, empty.
            if (*list)
                FMasks->SetObjects(**list);
            FMasks->First();
        })
        ->SetOnTerminate([this, list](bool) {
            list->reset();
            FLoaded = true;
            UnlockWaitForm();
        })
        ->Execute();
}

void TProdOrdImportOperationMaskDialogForm::acOkExecute()
{
    // Until the read has brought a row, OK does nothing and the dialog stays open.
    if (FMasks->IsEmpty())
        return;
    SetModalResult(mrOk);
}

bool TProdOrdImportOperationMaskDialogForm::GetOperationMaskSlug(const QString& AItemDescription, QString& ASlug)
{
    // Cleared first, so that a cancelled dialog cannot leave the caller's earlier value in place.
    ASlug.clear();
    std::unique_ptr<TProdOrdImportOperationMaskDialogForm> dialog(
        TBaseForm::Create<TProdOrdImportOperationMaskDialogForm>(AItemDescription));
    if (dialog->ShowModal() != mrOk)
        return false;
    if (!dialog->cdsMasks()->IsEmpty())
        ASlug = dialog->cdsMasks()->FieldByName(QStringLiteral("Slug")).AsString();
    // Only the test trims: a slug of two spaces gives false, yet ASlug still holds the spaces, so
    // callers must go by the result.
    return !ASlug.trimmed().isEmpty();
}
