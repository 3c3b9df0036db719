/*
 * Edits one record and its nested lists in a window: a select fills the master dataset and the
 * nested ones, and a save sends the record with a log of its changed rows. The action methods
 * check state and permission, then the Execute methods gather what the worker needs, run the
 * server call there and load the answer through LoadObjectToDataSet. The window is in an operation
 * while a call runs, and the failure paths end it too. Nested datasets have to be declared before
 * ConstructSteps, which creates and links them. The functions at the end open record and search
 * windows from each other by class name.
 */
#include "Business.MainDto.MultiRecord.BaseForm.h"

#include "Base.DataForm.Services.h"
#include "Base.FormVocabulary.h"
#include "Base.Frame.h"
#include "Base.FormRegistry.h"
#include "Controller.MainDto.h"
#include "Frontend.Msgs.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Model.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Exceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The master and the nested datasets share these fields. CollectChanges reads Slug from each
// changed row, so a dataset without it could not be logged.
void AddMainFieldDefs(TDataSet& ADataSet)
{
    ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    ADataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
}

// Runs a select on the worker; a missing record (404) gives none, every other failure propagates.
std::unique_ptr<TJsonObject> SelectOrNone(const std::function<std::unique_ptr<TJsonObject>()>& ASelect)
{
    try {
        return ASelect();
    } catch (const ERestClientRequestException& AError) {
        // None counts as success: the loading step still runs, with a null object, and RunRefresh
        // recognises a vanished record by it.
        if (AError.IsNotFound())
            return nullptr;
        throw;
    }
}
} // namespace

TMainDtoMultiRecordBaseForm::TMainDtoMultiRecordBaseForm(QWidget* AOwner) : TBaseDataForm(AOwner)
{
    AddMainFieldDefs(*odsMaster());

    auto* idRow = new QWidget(MainLayoutControl());
    idRow->setObjectName(QStringLiteral("LayoutItemId"));
    auto* idLayout = new QFormLayout(idRow);
    FId = new QLineEdit(idRow);
    FId->setObjectName(QStringLiteral("ctId"));
    FId->setReadOnly(true);
    FId->setFixedWidth(100);
    // Only the field's name is noted here; the link is made in ConstructSteps, once the master
    // dataset has been created.
    FId->setProperty("dataField", QStringLiteral("Id"));
    // A new record's number is the server's to give: the one the row holds until then belongs to no record.
    FId->setProperty("emptyUntilStored", true);
    auto* idLabel = new QLabel(QString::fromUtf8("Identificação"), idRow);
    idLabel->setBuddy(FId);
    idLayout->addRow(idLabel, FId);

    FContent = new QWidget(MainLayoutControl());
    FContent->setObjectName(QStringLiteral("LayoutGroupContent"));
    auto* contentLayout = new QVBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    auto* inactiveRow = new QWidget(MainLayoutControl());
    inactiveRow->setObjectName(QStringLiteral("LayoutItemInactive"));
    auto* inactiveLayout = new QHBoxLayout(inactiveRow);
    FInactive = new QCheckBox(QStringLiteral("Registro inativo"), inactiveRow);
    FInactive->setObjectName(QStringLiteral("ctInactive"));
    FInactive->setProperty("dataField", QStringLiteral("Inactive"));
    inactiveLayout->addWidget(FInactive);
    inactiveLayout->addStretch();

    MainLayoutControlGroupRoot()->addWidget(idRow);
    // The content area, which starts empty, takes the spare height; the rows above and below keep
    // theirs.
    MainLayoutControlGroupRoot()->addWidget(FContent, 1);
    MainLayoutControlGroupRoot()->addWidget(inactiveRow);
}

TObjectDataSet* TMainDtoMultiRecordBaseForm::NewNestedDataSet(TObjectDataSet* AParent, const QString& AListField,
                                                              const QString& AName, const QString& AObjectClass,
                                                              const QString& AMasterField)
{
    // The dataset is only declared here and belongs to the window; ConstructSteps creates it. A
    // null parent stands for the master. For a list within a list the outer dataset is made first
    // and passed as the parent, so FNested holds parents before their children, an order that
    // ConstructSteps and GetCurrentObject rely on.
    auto* nested = new TObjectDataSet(this);
    nested->setObjectName(AName);
    nested->SetObjectClass(AObjectClass);
    nested->SetMasterField(AMasterField);
    AddMainFieldDefs(*nested);
    FNested.append({AParent ? AParent : odsMaster(), AListField, nested});
    return nested;
}

QList<TObjectDataSet*> TMainDtoMultiRecordBaseForm::NestedDataSets() const
{
    QList<TObjectDataSet*> result;
    for (const TNestedDeclaration& declaration : FNested)
        result.append(declaration.DataSet);
    return result;
}

void TMainDtoMultiRecordBaseForm::Initialize()
{
    TBaseDataForm::Initialize();
    // An empty function stands for the controller's own select. A descendant that supplies one has
    // to set it after this call, which would otherwise clear it.
    FSelectBySlugFunc = nullptr;
    FSelectPriorBySlugFunc = nullptr;
    FSelectNextBySlugFunc = nullptr;
    FSelectFirstFunc = nullptr;
    FSelectLastFunc = nullptr;
}

void TMainDtoMultiRecordBaseForm::ConstructSteps()
{
    TBaseDataForm::ConstructSteps();
    if (!odsMaster()->Active()) {
        // A list field of a parent is declared as a dataset field when the domain window did not.
        for (const TNestedDeclaration& declaration : FNested) {
            auto& defs = declaration.Parent->FieldDefs();
            const bool declared = std::any_of(defs.begin(), defs.end(), [&](const TFieldDef& ADef) {
                return SameTextTrim(ADef.Name, declaration.ListField);
            });
            if (!declared)
                declaration.Parent->AddFieldDef(declaration.ListField, ftDataSet);
        }
        // The master comes first, then the nested datasets in declaration order, so that each list
        // field is looked up in a parent that has already been created. The field definitions must
        // be complete by now.
        odsMaster()->CreateDataSet();
        for (const TNestedDeclaration& declaration : FNested) {
            declaration.DataSet->SetDataSetField(&declaration.Parent->FieldByName(declaration.ListField));
            declaration.DataSet->CreateDataSet();
        }
    }
    for (TFieldLink* link : TFieldBinder::BindChildren(MainLayoutControl(), {}, odsMaster())) {
        // Each link is kept as well as registered, because MarkStoredValues goes through them
        // after a load or a cancel.
        RegisterEdit(link);
        FLinks.append(link);
    }
}

void TMainDtoMultiRecordBaseForm::AfterConstruction()
{
    TBaseDataForm::AfterConstruction();
    ArrangeTabOrder();
    LoadLookupRecords();
}

namespace {
// The mask is compared whole: StrongFocus (11) contains TabFocus (1) and passes, while ClickFocus
// (2) gives 0 and does not.
bool RecordWindowTakesTab(const QWidget* AWidget) { return (AWidget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }
} // namespace

void TMainDtoMultiRecordBaseForm::ArrangeTabOrder()
{
    // A click may still select the number to copy it; Tab passes it by.
    FId->setFocusPolicy(Qt::ClickFocus);
    // The focus chain is a ring, so the walk ends on meeting the window again. The check box is
    // moved behind the last other Tab stop of the layout area: A, check box, B becomes A, B, check
    // box. Without another stop the order stays as it is.
    QWidget* last = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (widget != FInactive && MainLayoutControl()->isAncestorOf(widget) && RecordWindowTakesTab(widget))
            last = widget;
    if (last)
        QWidget::setTabOrder(last, FInactive);
}

void TMainDtoMultiRecordBaseForm::LoadLookupRecords()
{
    for (TBaseFrame* frame : findChildren<TBaseFrame*>()) {
        // Only the outermost frames: each loads the frames it holds.
        bool nested = false;
        // The search returns frames at every depth. A frame whose chain of parents meets another
        // frame before the window is left to that outer one.
        for (QWidget* parent = frame->parentWidget(); parent && parent != this; parent = parent->parentWidget())
            if (qobject_cast<TBaseFrame*>(parent))
                nested = true;
        if (!nested)
            frame->LoadLookupRecords();
    }
}

const QMetaObject* TMainDtoMultiRecordBaseForm::GetMasterClass()
{
    // The class is looked up once and kept, so the master's object class must be set before the
    // first call; a later change of it has no effect here.
    if (FMasterClass)
        return FMasterClass;
    const QString name = odsMaster()->ObjectClass().trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Object class of master table no defined!"));
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(name);
    if (!entry)
        throw Exception(QStringLiteral("Object class \"%1\" not found!").arg(name));
    FMasterClass = entry->MetaObject;
    return FMasterClass;
}

// ---- opening

void TMainDtoMultiRecordBaseForm::OpenForFindBySlug(const QString& ASlug, TProc AOnAfterFind)
{
    ExecuteRefresh(ASlug, std::move(AOnAfterFind));
}

void TMainDtoMultiRecordBaseForm::OpenForClone(const TJsonObject& ASourceObject)
{
    BeginOperation();
    // The destructor ends the operation on the way out, also when loading throws.
    struct TEnd
    {
        TMainDtoMultiRecordBaseForm* F;
        ~TEnd() { F->EndOperation(); }
    } end{this};
    LoadObjectToDataSet(&ASourceObject, true);
}

void TMainDtoMultiRecordBaseForm::OpenForInsert() { acNewExecute(); }

// ---- loading

void TMainDtoMultiRecordBaseForm::LoadObjectToDataSet(const TJsonObject* AObject, bool AIsCloning)
{
    // A load replaces the rows, so none of those imported before are left to ask about.
    FImportedRows = 0;
    {
        const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
        // The old rows are removed and the change log merged before the new object goes in;
        // otherwise their removal would remain in the log as changes to save.
        odsMaster()->EmptyDataSet();
        odsMaster()->NestedMergeChangeLog();
        odsMaster()->SetObject(AObject, AIsCloning);
    }
    if (AIsCloning) {
        // A clone is treated as a new record being edited, with the same hook and edit start as
        // acNewExecute, and its values are not checked against the editors here.
        DoAfterNew();
        MarkEditStart();
    } else {
        // The check runs after the block above, with the controls on again and the new record in
        // place. It may throw, and the record then stays loaded so that the user can correct it.
        CheckStoredValues();
    }
}

// The base adds nothing; what an override returns is appended to the editors' lines in the message
// of CheckStoredValues.
QStringList TMainDtoMultiRecordBaseForm::StoredListValuesOutOfRange() const { return {}; }

QStringList TMainDtoMultiRecordBaseForm::MarkStoredValues()
{
    QStringList values;
    for (const QPointer<TFieldLink>& link : FLinks) {
        if (!link)
            continue;
        link->Refresh();
        const QString error = link->StoredValueError();
        // MarkEdit is called with an empty text for accepted values too, so that each mark follows
        // the record now shown and not the one before.
        MarkEdit(link->Widget(), error);
        if (error.isEmpty())
            continue;
        const TField* field = link->Field();
        values << QStringLiteral("%1: %2").arg(field ? field->DisplayLabel() : link->FieldName(), error);
    }
    return values;
}

void TMainDtoMultiRecordBaseForm::CheckStoredValues()
{
    // The editors are marked before anything is thrown, so the marks are there when the message
    // appears.
    const QStringList values = MarkStoredValues() + StoredListValuesOutOfRange();
    if (values.isEmpty())
        return;
    throw EDialogException(QString::fromUtf8("O registro tem valores guardados que os campos não aceitam; eles "
                                             "aparecem como estão guardados. Corrija-os antes de salvar:\n%1")
                               .arg(values.join(QLatin1Char('\n'))));
}

std::unique_ptr<TJsonObject> TMainDtoMultiRecordBaseForm::GetCurrentObject()
{
    const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
    // Reading the record walks the nested rows; the user's rows are current again afterwards (parents
    // first, so that each nested bookmark is looked up under its own master row).
    QList<QPair<TObjectDataSet*, TBookmark>> positions;
    for (const TNestedDeclaration& declaration : FNested)
        if (declaration.DataSet->Active())
            positions.append({declaration.DataSet, declaration.DataSet->GetBookmark()});
    std::unique_ptr<TJsonObject> object = odsMaster()->GetObject();
    // A bookmark of 0 stands for no row, and one that is no longer valid is passed over; that
    // dataset stays where the reading left it.
    for (const auto& position : positions)
        if (position.second != 0 && position.first->BookmarkValid(position.second))
            position.first->GotoBookmark(position.second);
    return object;
}

// ---- change set

std::unique_ptr<TChangeDto> TMainDtoMultiRecordBaseForm::BuildChanges()
{
    // One scope for the record and its change log: the grids are told once, when both have been read,
    // instead of being rebuilt after each.
    const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
    auto change = std::make_unique<TChangeDto>();
    // The whole current record is sent, not only its changed fields; the log beside it tells by
    // class and slug which rows were inserted, updated or deleted. The pending edit must have been
    // posted first, as acSaveExecute does.
    change->SetChangeObj(GetCurrentObject());
    CollectChanges(*odsMaster(), *change->ChangeLogs());
    return change;
}

namespace {
// A change-log entry's class and slug as entries compare: trimmed and without regard to case.
QString ChangeLogKey(const QString& AClass, const QString& ASlug)
{
    // The line break keeps the two parts apart: class "ab" with slug "c" would otherwise give the
    // same key as "a" with "bc".
    return TrimText(AClass).toCaseFolded() + QLatin1Char(u'\n') + TrimText(ASlug).toCaseFolded();
}
} // namespace

void TMainDtoMultiRecordBaseForm::CollectChanges(TObjectDataSet& ADataSet, TObjectList<TChangeLogDto>& ALogs)
{
    // The entries already listed, by class and slug as they compare (trimmed, without regard to case):
    // each row is looked up once, so that the change set is built in time linear in the rows changed.
    QSet<QString> listed;
    for (qsizetype i = 0; i < ALogs.Count(); ++i)
        listed.insert(ChangeLogKey(ALogs.Items(i)->DtoClass(), ALogs.Items(i)->DtoSlug()));
    CollectChanges(ADataSet, ALogs, listed);
}

void TMainDtoMultiRecordBaseForm::CollectChanges(TObjectDataSet& ADataSet, TObjectList<TChangeLogDto>& ALogs,
                                                 QSet<QString>& AListed)
{
    // The nested datasets come before the test for changes below, since a row can be unchanged
    // while the rows of its lists are not. Their entries therefore stand in the log before those
    // of the parent.
    for (TDataSet* nested : ADataSet.NestedDataSets())
        if (auto* objectDataSet = qobject_cast<TObjectDataSet*>(nested))
            CollectChanges(*objectDataSet, ALogs, AListed);
    if (ADataSet.ChangeCount() == 0)
        return;
    const QString className = ADataSet.ObjectClass();
    // Only a dataset that has changes needs a registered class; one without has already returned.
    if (!TClassRegistry::Find(className))
        throw Exception(QStringLiteral("Object class \"%1\" not found!").arg(className));
    // Every row under every master row, not only those shown for the current master row.
    const auto pass = [&](TUpdateStatus AStatus, TChangeEnum AChange) {
        // The last argument is true for the deleted pass alone, which is after rows that the
        // dataset no longer shows.
        ADataSet.ForEachRowAllMasters(
            [&](const TRowView& ARow) {
                if (ARow.UpdateStatus() != AStatus)
                    return;
                const QString slug = ARow.AsString(QStringLiteral("Slug"));
                // One insertion both tests and records the key: if the set held 3 keys and still
                // holds 3 afterwards, the row was known and gets no second entry.
                const qsizetype listed = AListed.size();
                AListed.insert(ChangeLogKey(className, slug));
                if (AListed.size() == listed)
                    return; // listed already
                ALogs.Add(std::make_unique<TChangeLogDto>(slug, className, AChange));
            },
            AStatus == usDeleted);
    };
    // The order decides when rows of one class share a slug: the first pass to meet it writes the
    // entry, so an inserted row takes precedence over a deleted one.
    pass(usInserted, TChangeEnum::Inserted);
    pass(usModified, TChangeEnum::Updated);
    pass(usDeleted, TChangeEnum::Deleted);
}

// ---- operations

void TMainDtoMultiRecordBaseForm::ReenterEditAfterFailure()
{
    // Saving has posted the row, which leaves the master browsing. After a failure it goes back to
    // editing so that the user can correct the values and save again; the change log still holds
    // the changes.
    if (odsMaster()->State() == dsBrowse && !odsMaster()->IsEmpty())
        odsMaster()->Edit();
}

void TMainDtoMultiRecordBaseForm::ExecuteInsert()
{
    struct TState
    {
        std::unique_ptr<TChangeDto> Change;
        std::unique_ptr<TJsonObject> Reply;
    };
    // The steps run after this method has returned, so the change set and the reply live in a
    // shared state. The worker touches only that state and the class, not the window.
    auto state = std::make_shared<TState>();
    const QMetaObject* masterClass = nullptr;
    try {
        masterClass = GetMasterClass();
        state->Change = BuildChanges();
    } catch (...) {
        // The operation was begun by acSaveExecute. Until the asynchronous run has started, nobody
        // else would end it.
        EndOperation();
        throw;
    }
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([state, masterClass] { state->Reply = TMainDtoController::Insert(masterClass, *state->Change); })
        ->SetOnSuccess([this, state] { LoadObjectToDataSet(state->Reply.get(), false); })
        ->SetOnTerminate([this, state](bool ASuccess) {
            state->Change.reset();
            state->Reply.reset();
            if (!ASuccess)
                ReenterEditAfterFailure();
            else
                ShowSnackbar(this, TDialogsKindEnum::Success, TFrontendMsgs::RecordInserted());
            EndOperation();
            // The hooks come once this operation has ended, and they run after a failed insert
            // too, so an override must not take the call itself as a sign of success.
            DoAfterInsert();
            DoAfterSave();
        })
        ->Execute();
}

void TMainDtoMultiRecordBaseForm::ExecuteUpdate()
{
    struct TState
    {
        std::unique_ptr<TChangeDto> Change;
        QString Slug;
        bool ReloadStarted = false;
    };
    auto state = std::make_shared<TState>();
    const QMetaObject* masterClass = nullptr;
    try {
        masterClass = GetMasterClass();
        // The slug is read before the worker starts, which keeps the worker away from the dataset;
        // the reload after the update asks for the same record by it.
        state->Slug = odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        state->Change = BuildChanges();
    } catch (...) {
        EndOperation();
        throw;
    }
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([state, masterClass] { TMainDtoController::Update(masterClass, *state->Change, state->Slug); })
        ->SetOnSuccess([this, state] {
            // The reload keeps the window locked; its end step ends the update's operation.
            RunRefresh(state->Slug, {});
            // The flag is set only after RunRefresh has returned. If that call throws, it is still
            // false and the terminate step ends the operation itself.
            state->ReloadStarted = true;
        })
        ->SetOnTerminate([this, state](bool ASuccess) {
            state->Change.reset();
            if (!ASuccess)
                ReenterEditAfterFailure();
            else
                ShowSnackbar(this, TDialogsKindEnum::Success, TFrontendMsgs::RecordUpdated());
            if (!state->ReloadStarted)
                EndOperation();
            DoAfterUpdate();
            DoAfterSave();
        })
        ->Execute();
}

void TMainDtoMultiRecordBaseForm::ExecuteDelete()
{
    const QMetaObject* masterClass = GetMasterClass();
    const QString slug =
        odsMaster()->IsEmpty() ? QString() : odsMaster()->FieldByName(QStringLiteral("Slug")).AsString().trimmed();
    // Without a record or a slug there is nothing to ask of the server; returning before
    // BeginOperation leaves no operation to end.
    if (slug.isEmpty())
        return;
    BeginOperation();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([masterClass, slug] { TMainDtoController::Delete(masterClass, slug); })
        ->SetOnSuccess([this] {
            const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
            // The rows go only after the server has deleted the record, so a failed delete leaves
            // them on screen. Merging the log keeps their removal from counting as a change to
            // save.
            odsMaster()->EmptyDataSet();
            odsMaster()->NestedMergeChangeLog();
        })
        ->SetOnTerminate([this](bool ASuccess) {
            if (ASuccess)
                ShowSnackbar(this, TDialogsKindEnum::Success, TFrontendMsgs::RecordDeleted());
            EndOperation();
            DoAfterDelete();
        })
        ->Execute();
}

void TMainDtoMultiRecordBaseForm::RunSelect(std::function<std::unique_ptr<TJsonObject>()> ASelect, TProc AAfter)
{
    BeginOperation();
    // The worker fills this slot and the success step reads it; shared ownership keeps it alive
    // between the two, after this method has returned.
    auto record = std::make_shared<std::unique_ptr<TJsonObject>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([record, ASelect] { *record = SelectOrNone(ASelect); })
        ->SetOnSuccess([this, record] { LoadObjectToDataSet(record->get(), false); })
        ->SetOnTerminate([this, record, AAfter](bool) {
            record->reset();
            // The operation ends before the callback, so the callback may start another one.
            EndOperation();
            if (AAfter)
                AAfter();
        })
        ->Execute();
}

void TMainDtoMultiRecordBaseForm::ExecuteFirst()
{
    const QMetaObject* masterClass = GetMasterClass();
    // The function is copied, so the worker runs it without reading a member of the window.
    TSelectObjectFunc select = FSelectFirstFunc;
    if (!select)
        select = [masterClass] { return TMainDtoController::SelectFirst(masterClass); };
    RunSelect(select, [this] { DoAfterFirst(); });
}

void TMainDtoMultiRecordBaseForm::ExecuteLast()
{
    // The class is resolved even when a function of the window's own is set, so a missing object
    // class fails here, before an operation begins.
    const QMetaObject* masterClass = GetMasterClass();
    TSelectObjectFunc select = FSelectLastFunc;
    if (!select)
        select = [masterClass] { return TMainDtoController::SelectLast(masterClass); };
    RunSelect(select, [this] { DoAfterLast(); });
}

void TMainDtoMultiRecordBaseForm::LoadObject(const QString& ASlug, TProc AOnAfterLoad)
{
    ExecuteRefresh(ASlug, std::move(AOnAfterLoad));
}

void TMainDtoMultiRecordBaseForm::ExecuteRefresh(const QString& ASlug, TProc AOnTerminateRefresh)
{
    RunRefresh(ASlug, std::move(AOnTerminateRefresh));
}

void TMainDtoMultiRecordBaseForm::RunRefresh(const QString& ASlug, TProc AOnTerminateRefresh)
{
    // This may throw, so it stands before BeginOperation.
    const QMetaObject* masterClass = GetMasterClass();
    BeginOperation();
    struct TState
    {
        std::unique_ptr<TJsonObject> Record;
    };
    auto state = std::make_shared<TState>();
    TSelectObjectBySlugFunc selectBySlug = FSelectBySlugFunc;
    std::function<std::unique_ptr<TJsonObject>()> select;
    if (selectBySlug) {
        select = [selectBySlug, ASlug] { return selectBySlug(ASlug); };
    } else {
        std::shared_ptr<IQuerying> query = TQuerying::New();
        query->GetCondition()->AddEqualCriteria(QStringLiteral("Slug"), ASlug);
        // The details are needed because loading empties the nested datasets: a record that came
        // without its lists would show them as empty.
        query->GetOptions()->SetLoadDetails(true);
        select = [masterClass, query] { return TMainDtoController::Select(masterClass, query); };
    }
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([state, select] { state->Record = SelectOrNone(select); })
        ->SetOnSuccess([this, state] { LoadObjectToDataSet(state->Record.get(), false); })
        ->SetOnTerminate([this, state, AOnTerminateRefresh](bool ASuccess) {
            // This is noted before the record is released. A failed select leaves no record
            // either, so the warning also asks for success; an error is then not reported as a
            // record changed or deleted by someone else.
            const bool none = !state->Record;
            state->Record.reset();
            if (ASuccess && none)
                ShowSnackbar(this, TDialogsKindEnum::Warning,
                             QString::fromUtf8("O registro selecionado foi alterado ou excluído por outro usuário."));
            // The callback runs here while the operation is still open, unlike in RunSelect, which
            // ends it first.
            if (AOnTerminateRefresh)
                AOnTerminateRefresh();
            EndOperation();
        })
        ->Execute();
}

// ---- actions

void TMainDtoMultiRecordBaseForm::acNewExecute()
{
    if (!IsBrowsing() || !FCanDoNew)
        return;
    FImportedRows = 0;
    odsMaster()->Insert();
    FocusFirstEditor();
    DoAfterNew();
    // The edit start is marked last, after the hook has had its turn at the new row.
    MarkEditStart();
}

void TMainDtoMultiRecordBaseForm::acEditExecute()
{
    if (!IsBrowsing() || !FCanDoEdit)
        return;
    FImportedRows = 0;
    // With no record to edit, the action becomes an insert, which then depends on the permission
    // for new records as well.
    if (odsMaster()->IsEmpty()) {
        acNewExecute();
        return;
    }
    odsMaster()->Edit();
    FocusFirstEditor();
    DoAfterEdit();
    MarkEditStart();
}

void TMainDtoMultiRecordBaseForm::acDeleteExecute()
{
    if (!IsBrowsing() || !FCanDoDelete || odsMaster()->IsEmpty())
        return;
    const bool negative =
        TDialogs::NewQuestion()
            ->SetContent(QStringLiteral("Deseja realmente apagar o registro selecionado?"))
            .AddFooterNote(TDialogsKindEnum::Warning, QString::fromUtf8("Essa operação é irreversível."))
            .ShowModal()
            .IsNegativeResult();
    if (negative)
        return;
    // The hook runs only after the user has agreed, and an exception from it stops the deletion
    // before the server is asked.
    DoBeforeDelete();
    ExecuteDelete();
}

void TMainDtoMultiRecordBaseForm::acCloneExecute()
{
    if (!IsBrowsing() || !FCanDoClone || odsMaster()->IsEmpty())
        return;
    CloneRecord();
}

void TMainDtoMultiRecordBaseForm::CloneRecord()
{
    std::unique_ptr<TJsonObject> object = GetCurrentObject();
    if (!object)
        return;
    // ClassName is virtual, so the new window is of the same class as this one, not of this base.
    TBaseForm* form = TFormRegistry::Create(ClassName(), nullptr);
    auto* window = qobject_cast<TMainDtoMultiRecordBaseForm*>(form);
    if (!window) {
        delete form;
        throw Exception(QStringLiteral("Window class %1 is not a record window").arg(ClassName()));
    }
    window->show();
    // Loading is finished when this call returns, so the object may be released at the end of this
    // method.
    window->OpenForClone(*object);
}

void TMainDtoMultiRecordBaseForm::acSearchExecute()
{
    if (!IsBrowsing() || !FCanDoSearch)
        return;
    ShowSearch();
}

void TMainDtoMultiRecordBaseForm::ShowSearch() { TMainDtoFunctions::ShowSearchForm(ClassName(), this); }

void TMainDtoMultiRecordBaseForm::acRefreshExecute()
{
    if (IsBrowsing() && FCanDoRefresh && !odsMaster()->IsEmpty())
        ExecuteRefresh(odsMaster()->FieldByName(QStringLiteral("Slug")).AsString());
    // The lookups are loaded again even while the record is being edited or none is shown; only
    // the record's own reload depends on those conditions.
    LoadLookupRecords();
}

void TMainDtoMultiRecordBaseForm::acLastExecute()
{
    if (!IsBrowsing() || !FCanDoLast)
        return;
    ExecuteLast();
}

void TMainDtoMultiRecordBaseForm::acSaveExecute()
{
    TBaseDataForm::acSaveExecute();
    if (!FCanDoSave || !ValidateEdits())
        return;
    if (!IsEditing())
        return;
    // The operation begun here is handed on: ExecuteInsert or ExecuteUpdate ends it, and this
    // method does so only when it stops before reaching them.
    BeginOperation();
    try {
        // Posting moves the edit in progress into the change log, so it has to come before the
        // count of changes below.
        odsMaster()->Post();
    } catch (...) {
        EndOperation();
        throw;
    }
    if (odsMaster()->ChangeCount() == 0) {
        EndOperation();
        return;
    }
    // The master row's own status chooses the call: a stored record with only a changed list row
    // is an update. A new record whose insert failed still counts as inserted, so saving again
    // inserts it.
    if (odsMaster()->UpdateStatus() == usInserted)
        ExecuteInsert();
    else
        ExecuteUpdate();
}

void TMainDtoMultiRecordBaseForm::acCancelExecute()
{
    TBaseDataForm::acCancelExecute();
    if (FImportedRows > 0 && IsEditing()) {
        const QString question =
            FImportedRows == 1
                ? QString::fromUtf8("A linha importada da planilha ainda não foi gravada. Deseja descartá-la?")
                : QString::fromUtf8("As %1 linhas importadas da planilha ainda não foram gravadas. "
                                    "Deseja descartá-las?")
                      .arg(FImportedRows);
        // Only a positive answer discards the rows; any other result leaves everything as it was.
        if (!TDialogs::NewQuestion()->SetContent(question).ShowModal().IsPositiveResult())
            return;
    }
    FImportedRows = 0;
    {
        const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
        // Cancel drops just the edit in progress; CancelUpdates then takes back what was already
        // posted to the change log.
        if (IsEditing() && FCanDoCancel)
            odsMaster()->Cancel();
        odsMaster()->CancelUpdates();
    }
    // The stored values are back: those their editors do not take are marked again.
    MarkStoredValues();
}

void TMainDtoMultiRecordBaseForm::DiscardChanges()
{
    // The same undoing as in acCancelExecute, but without the question about imported rows, the
    // permission test or the marking of stored values.
    const TDataSetControlsOff off(odsMaster(), TDataSetControlsOff::WithNested);
    if (IsEditing())
        odsMaster()->Cancel();
    odsMaster()->CancelUpdates();
}

void TMainDtoMultiRecordBaseForm::acExecuteImportExecute()
{
    const std::shared_ptr<IDataImportService> service = TDataFormServices::DataImport();
    // Without a registered service the action does nothing. It also needs a record on screen,
    // since the import works on the current master dataset.
    if (!service || !FCanDoImport || !IsBrowsing() || odsMaster()->IsEmpty())
        return;
    QString fileName;
    if (!service->SelectSpreadsheetFile(fileName))
        return;
    auto scheme = std::make_shared<std::unique_ptr<TDataImportScripts>>();
    const QString identifier = ClassName();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(); })
        ->SetOnExecute([service, scheme, identifier] {
            *scheme = service->ReadScheme(identifier);
            if (!*scheme)
                throw EDialogException(QString::fromUtf8("Nenhum esquema de importação encontrado!"));
        })
        ->SetOnTerminate([this, service, scheme, fileName](bool) {
            // The waiting state ends whether or not the scheme was read. The import itself runs in
            // this step and not on the worker, because it writes to the window's dataset.
            UnlockWaitForm();
            if (*scheme) {
                std::unique_ptr<TDataImportScripts> scripts = std::move(*scheme);
                // The count is what acCancelExecute goes by when it asks before discarding unsaved
                // rows.
                FImportedRows += service->Run(*odsMaster(), *scripts, fileName);
            }
        })
        ->Execute();
}

void TMainDtoMultiRecordBaseForm::acDesignImportExecute()
{
    if (const std::shared_ptr<IDataImportService> service = TDataFormServices::DataImport())
        service->Design(ClassName(), *odsMaster());
}

// ---- pairing

namespace {
QString ReplaceTrailing(const QString& AClassName, const QString& AFrom, const QString& ATo)
{
    // "TCustomerSearchForm" loses its last 10 characters and becomes "TCustomerMainForm". A name
    // with another ending comes back unchanged and unchecked, so a main form's name may be passed
    // where a search form's is expected.
    if (!AClassName.endsWith(AFrom, Qt::CaseInsensitive))
        return AClassName;
    const QString result = AClassName.left(AClassName.size() - AFrom.size()) + ATo;
    if (!TFormRegistry::IsRegistered(result))
        throw Exception(QStringLiteral("Window class %1 is not registered").arg(result));
    return result;
}

TMainDtoMultiRecordBaseForm* NewRecordWindow(const QString& AClassName)
{
    TBaseForm* form = TFormRegistry::Create(AClassName, nullptr);
    auto* window = qobject_cast<TMainDtoMultiRecordBaseForm*>(form);
    if (!window) {
        // A registered window of another kind was already created by now and has no owner, so it
        // is destroyed before the exception leaves.
        delete form;
        throw Exception(QStringLiteral("Window class %1 is not a record window").arg(AClassName));
    }
    window->show();
    return window;
}
} // namespace

QString TMainDtoFunctions::SearchFormToMainForm(const QString& AClassName)
{
    return ReplaceTrailing(AClassName, QStringLiteral("SearchForm"), QStringLiteral("MainForm"));
}

QString TMainDtoFunctions::MainFormToSearchForm(const QString& AClassName)
{
    return ReplaceTrailing(AClassName, QStringLiteral("MainForm"), QStringLiteral("SearchForm"));
}

TMainDtoMultiRecordBaseForm* TMainDtoFunctions::ShowMainFormForInsert(const QString& AFormClassName)
{
    TMainDtoMultiRecordBaseForm* window = NewRecordWindow(SearchFormToMainForm(AFormClassName));
    // This goes through acNewExecute, so where new records are not permitted the window opens
    // without starting one.
    window->OpenForInsert();
    return window;
}

TMainDtoMultiRecordBaseForm* TMainDtoFunctions::ShowMainFormForFindBySlug(const QString& AFormClassName,
                                                                          const QString& ASlug)
{
    TMainDtoMultiRecordBaseForm* window = NewRecordWindow(SearchFormToMainForm(AFormClassName));
    // The record is fetched asynchronously: the window returned is already shown but may not hold
    // the record yet.
    window->OpenForFindBySlug(ASlug);
    return window;
}

void TMainDtoFunctions::ShowSearchForm(const QString& AFormClassName, QWidget* AOwner)
{
    std::unique_ptr<TBaseForm> form(TFormRegistry::Create(MainFormToSearchForm(AFormClassName), AOwner));
    // The smart pointer destroys the form at the end of this function; if closing deleted it as
    // well, it would be destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->ShowModal();
}
