#pragma once

#include "Base.DialogForm.h"

#include <QString>

class QAction;
class QPushButton;
class QToolBar;
class TDataImportDesignScriptFrame;
class TDataImportDto;
class TDataSet;

// The import-scheme editor of one record window ("Editor de importação de dados"): the scheme is read
// from the server when the window opens; without one (404) a save posts a new scheme, with one it
// changes the stored one, for the rest of the window's life. A read that fails otherwise leaves saving
// off, so that no second scheme is made for a window that may have one; reopening the editor reads again.
// The window takes the size and place of the main window when shown. Cancelar (Escape, the close box) asks
// before it discards scripts that were changed and not saved.
class TDataImportDesignDialog : public TBaseDialogForm
{
    Q_OBJECT

public:
    TDataImportDesignDialog(const QString& AIdentifier, TDataSet* ATargetDataSet, QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TDataImportDesignDialog"); }

    // Shows the editor of a window modally and frees it.
    static void Design(const QString& AIdentifier, TDataSet* ATargetDataSet);

    TDataImportDesignScriptFrame* ScriptFrame() const { return FScriptFrame; }
    QToolBar* ToolBar() const { return FToolBar; }
    QAction* acValidate() const { return FValidate; }
    QAction* acDebug() const { return FDebug; }
    QAction* acImport() const { return FImport; }
    QAction* acExport() const { return FExport; }
    QAction* acZoomIn() const { return FZoomIn; }
    QAction* acZoomOut() const { return FZoomOut; }
    QAction* acSaveInsert() const { return FSaveInsert; }
    QAction* acSaveUpdate() const { return FSaveUpdate; }
    QPushButton* btSave() const { return FSaveButton; }
    int SchemeId() const { return FId; }
    const QString& SchemeSlug() const { return FSlug; }
    int SchemeVersion() const { return FVersion; }
    // The read of the scheme has ended (successfully or not).
    bool IsRead() const { return FRead; }

protected:
    void AfterConstruction() override;
    void showEvent(QShowEvent* AEvent) override;
    // Closing the window asks first when the scripts were changed and not saved.
    bool CanCloseForm() override;

private:
    void EnterInsertMode();
    void EnterUpdateMode(const TDataImportDto& AScheme);
    void ReadFailed();
    void Save(bool AInsert);
    void ExportScheme();
    void ImportScheme();
    void UpdateSaveButton();
    // The editors' texts, and whether they differ from those the window read (or started with).
    QStringList ScriptTexts() const;
    void KeepScriptsAsRead();
    bool ConfirmDiscard();

    int FId = 0;
    QString FSlug;
    int FVersion = 0;
    QString FIdentifier;
    TDataSet* FTargetDataSet;
    TDataImportDesignScriptFrame* FScriptFrame = nullptr;
    QToolBar* FToolBar = nullptr;
    QAction* FValidate = nullptr;
    QAction* FDebug = nullptr;
    QAction* FImport = nullptr;
    QAction* FExport = nullptr;
    QAction* FZoomIn = nullptr;
    QAction* FZoomOut = nullptr;
    QAction* FSaveInsert = nullptr;
    QAction* FSaveUpdate = nullptr;
    QPushButton* FSaveButton = nullptr;
    bool FRead = false;
    QStringList FScriptsAsRead;
    bool FSaved = false;
};
