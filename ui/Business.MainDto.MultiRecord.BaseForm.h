#pragma once

#include "Base.DataForm.h"
#include "Zo.Model.Change.Dto.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QCheckBox;
class TFieldLink;
class QLineEdit;

// The generic record window: one record of ObjectClass (odsMaster) with its nested lists, loaded, created,
// changed, cloned and deleted through the generic record controller in background tasks. A domain window
// declares its fields, nested datasets and lookups in its constructor (odsMaster()->AddFieldDef,
// NewNestedDataSet) and overrides the hooks; the datasets are created in the construction sequence.
//
// Rules that are easy to miss:
// - Every operation locks the window and its end step unlocks it. After an update the window stays locked
//   until the reload it started has ended, so nothing can be typed into content about to be replaced.
// - The change set holds the changed rows under every master row at every level (not only the rows
//   shown for the current master row): nested datasets first, then inserted, modified and deleted rows.
// - The select functions and the work steps run on a worker thread: they must not touch widgets or
//   datasets.
// - A delete with an empty slug sends nothing and announces nothing.
class TMainDtoMultiRecordBaseForm : public TBaseDataForm
{
    Q_OBJECT

public:
    using TSelectObjectBySlugFunc = std::function<std::unique_ptr<TJsonObject>(const QString& ASlug)>;
    using TSelectObjectFunc = std::function<std::unique_ptr<TJsonObject>()>;
    using TProc = std::function<void()>;

    explicit TMainDtoMultiRecordBaseForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TMainDtoMultiRecordBaseForm"); }

    // The three ways a record window opens (after its construction): on a stored record, on a copy of a
    // record (insert state), or on a new record.
    void OpenForFindBySlug(const QString& ASlug, TProc AOnAfterFind = {});
    void OpenForClone(const TJsonObject& ASourceObject);
    void OpenForInsert();

    QLineEdit* ctId() const { return FId; }
    QCheckBox* ctInactive() const { return FInactive; }
    // Where a domain window puts its editors (between "Identificação" and "Registro inativo").
    QWidget* LayoutGroupContent() const { return FContent; }

    // A nested object dataset under the list field AListField of AParent (declared in the constructor of
    // a domain window; created with the window). It starts with Id, Slug, Version and Inactive.
    TObjectDataSet* NewNestedDataSet(TObjectDataSet* AParent, const QString& AListField, const QString& AName,
                                     const QString& AObjectClass, const QString& AMasterField);
    // The nested datasets in declaration order.
    QList<TObjectDataSet*> NestedDataSets() const;

    void LoadObject(const QString& ASlug, TProc AOnAfterLoad = {});
    void ExecuteRefresh(const QString& ASlug, TProc AOnTerminateRefresh = {});
    void ExecuteInsert();
    void ExecuteUpdate();
    void ExecuteDelete();
    void ExecuteFirst();
    void ExecuteLast();

    // The change set of the current record (the caller owns it).
    std::unique_ptr<TChangeDto> BuildChanges();
    // The current record with its lists; none without a record.
    std::unique_ptr<TJsonObject> GetCurrentObject();
    // The record class of odsMaster (found once); raises when ObjectClass is empty or not registered.
    const QMetaObject* GetMasterClass();

    // The record actions (the search window starts a new record through acNewExecute).
    void acNewExecute() override;
    void acEditExecute() override;
    void acDeleteExecute() override;
    void acCloneExecute() override;
    void acSearchExecute() override;
    void acRefreshExecute() override;
    void acLastExecute() override;
    void acSaveExecute() override;
    void acCancelExecute() override;
    void acExecuteImportExecute() override;
    void acDesignImportExecute() override;

protected:
    void Initialize() override;
    void ConstructSteps() override;
    void AfterConstruction() override;
    void DiscardChanges() override;

    // Hooks, called as their names say (DoAfterInsert, DoAfterUpdate and DoAfterDelete also after a
    // failure, after the lock was released). Empty in the base but LoadLookupRecords, which loads the
    // lookup lists of every frame of the window.
    virtual void DoAfterNew() {}
    virtual void DoAfterEdit() {}
    virtual void DoBeforeDelete() {}
    virtual void DoAfterInsert() {}
    virtual void DoAfterUpdate() {}
    virtual void DoAfterSave() {}
    virtual void DoAfterDelete() {}
    virtual void DoAfterFirst() {}
    virtual void DoAfterLast() {}
    virtual void LoadLookupRecords();

    void LoadObjectToDataSet(const TJsonObject* AObject, bool AIsCloning);
    // A record loaded as stored may hold values that its editors do not take (a quantity below an editor's
    // minimum): the editors show them as stored, marked, and one message names them; validation refuses a
    // save until they are changed. A domain window names here those of its lists, which it refuses itself.
    virtual QStringList StoredListValuesOutOfRange() const;
    void CloneRecord();
    void ShowSearch();

    // Own routes of a domain window (set in its Initialize after the inherited one). Worker thread.
    TSelectObjectBySlugFunc FSelectBySlugFunc;
    TSelectObjectBySlugFunc FSelectPriorBySlugFunc;
    TSelectObjectBySlugFunc FSelectNextBySlugFunc;
    TSelectObjectFunc FSelectFirstFunc;
    TSelectObjectFunc FSelectLastFunc;

private:
    void CheckStoredValues();
    // Marks the editors that show a stored value they do not take and unmarks the others; those values,
    // named for the user.
    QStringList MarkStoredValues();
    QList<QPointer<TFieldLink>> FLinks;
    // Tab goes through the window's editors in the order they were laid out, "Registro inativo" last; the
    // identification only shows and is never in it.
    void ArrangeTabOrder();
    struct TNestedDeclaration
    {
        TObjectDataSet* Parent = nullptr;
        QString ListField;
        TObjectDataSet* DataSet = nullptr;
    };
    void RunRefresh(const QString& ASlug, TProc AOnTerminateRefresh);
    void RunSelect(std::function<std::unique_ptr<TJsonObject>()> ASelect, TProc AAfter);
    void CollectChanges(TObjectDataSet& ADataSet, TObjectList<TChangeLogDto>& ALogs);
    // The same, with the entries listed so far by their key (class and slug as they compare).
    void CollectChanges(TObjectDataSet& ADataSet, TObjectList<TChangeLogDto>& ALogs, QSet<QString>& AListed);
    void ReenterEditAfterFailure();

    // Records the imports added or changed in the datasets since the record was last loaded: Cancelar asks
    // before it discards them.
    int FImportedRows = 0;
    const QMetaObject* FMasterClass = nullptr;
    QList<TNestedDeclaration> FNested;
    QLineEdit* FId = nullptr;
    QCheckBox* FInactive = nullptr;
    QWidget* FContent = nullptr;
};

// Pairs record and search windows by class name and opens them through the window registry.
class TMainDtoFunctions
{
public:
    TMainDtoFunctions() = delete;

    // "TPartnerSearchForm" gives "TPartnerMainForm" (only a trailing "SearchForm", case ignored); any other
    // name is kept. The result must be a registered window class, else the registry's error is raised.
    static QString SearchFormToMainForm(const QString& AClassName);
    static QString MainFormToSearchForm(const QString& AClassName);
    // Opens the paired record window (under the main window) on a new record or on a stored one.
    static TMainDtoMultiRecordBaseForm* ShowMainFormForInsert(const QString& AFormClassName);
    static TMainDtoMultiRecordBaseForm* ShowMainFormForFindBySlug(const QString& AFormClassName, const QString& ASlug);
    // Shows the paired search window modally (owned by AOwner, else by the main window) and frees it.
    static void ShowSearchForm(const QString& AFormClassName, QWidget* AOwner = nullptr);
};
