/*
 * Edits the three scripts of one import scheme in a modal window and moves them between the
 * editors, the server and scheme files. AfterConstruction starts a background read, whose end
 * picks one of three states: insert, update or read failed. Each state sets the id, slug and
 * version that a later save sends and shows one of two save actions, which the single footer
 * button follows. The editor texts kept when the read ends are the baseline that closing compares
 * with. The execute steps of the tasks work on shared data alone, while widgets are used in the
 * start and terminate steps.
 */
#include "Business.DataImport.Design.Dialog.h"

#include "Business.DataImport.Consts.h"
#include "Business.DataImport.Design.ScriptFrame.h"
#include "Business.DataImport.Dto.h"
#include "Business.DataImport.Engine.h"
#include "Business.DataImport.Scheme.h"
#include "Controller.DataImport.h"
#include "Zo.Async.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.Exceptions.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the window with saving switched off; nothing is read here, the read starts in
// AfterConstruction.
TDataImportDesignDialog::TDataImportDesignDialog(const QString& AIdentifier, TDataSet* ATargetDataSet, QWidget* AOwner)
    : TBaseDialogForm(AOwner), FIdentifier(AIdentifier), FTargetDataSet(ATargetDataSet)
{
    setObjectName(QStringLiteral("DataImportDesignDialog"));
    setWindowTitle(QStringLiteral("Editor de importação de dados"));

    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
    FToolBar = new QToolBar(LayoutGroupContent());
    FToolBar->setObjectName(QStringLiteral("tbScripts"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    content->addWidget(FToolBar);
    // The frame is made without an owner, so setParent gives it the Qt parent that deletes it.
    FScriptFrame = TBaseFrame::Create<TDataImportDesignScriptFrame>(nullptr, ATargetDataSet);
    FScriptFrame->setParent(LayoutGroupContent());
    content->addWidget(FScriptFrame, 1);

    TActionList* actions = ActionList();
    FValidate = actions->AddAction(
        QStringLiteral("Validar"), [this] { FScriptFrame->Compile(); }, QStringLiteral("acValidate"));
    FDebug = actions->AddAction(
        QStringLiteral("Debug"), [this] { FScriptFrame->Debug(); }, QStringLiteral("acDebug"));
    FImport = actions->AddAction(
        QStringLiteral("Importar"), [this] { ImportScheme(); }, QStringLiteral("acImport"));
    FExport = actions->AddAction(
        QStringLiteral("Exportar"), [this] { ExportScheme(); }, QStringLiteral("acExport"));
    FZoomIn = actions->AddAction(
        QStringLiteral("+ Zoom"), [this] { FScriptFrame->ZoomIn(); }, QStringLiteral("acZoomIn"));
    FZoomOut = actions->AddAction(
        QStringLiteral("- Zoom"), [this] { FScriptFrame->ZoomOut(); }, QStringLiteral("acZoomOut"));
    for (QAction* action : {FValidate, FDebug, FImport, FExport, FZoomIn, FZoomOut})
        FToolBar->addAction(action);
    // Two actions with the same caption stand for the two modes. They stay out of the toolbar, and
    // their visibility is what records the current mode for the footer button.
    FSaveInsert = actions->AddAction(
        QStringLiteral("Salvar"), [this] { Save(true); }, QStringLiteral("acSaveInsert"));
    FSaveUpdate = actions->AddAction(
        QStringLiteral("Salvar"), [this] { Save(false); }, QStringLiteral("acSaveUpdate"));

    // The footer: "Salvar" (bound to the action of the mode) left of the base's cancel; OK is not used. Alt+S
    // saves from the keyboard, as Tab inside a script's editor types a tab.
    FSaveButton = new QPushButton(QStringLiteral("&Salvar"), LayoutGroupFooter());
    FSaveButton->setObjectName(QStringLiteral("btSave"));
    FSaveButton->setFixedSize(75, 25);
    // The cast is unchecked: the base's footer must use a horizontal box layout. The index of the
    // OK button fixes the place; were that button not in the layout, the index would be -1 and the
    // new button would go to the end.
    auto* footer = static_cast<QHBoxLayout*>(LayoutGroupFooter()->layout());
    footer->insertWidget(footer->indexOf(btOk()), FSaveButton);
    connect(FSaveButton, &QPushButton::clicked, this, [this] {
        QAction* action = FSaveInsert->isVisible() ? FSaveInsert : FSaveUpdate;
        if (action->isEnabled())
            action->trigger();
    });
    // QAction emits changed for its enabled and visible states alike, so the button follows
    // whichever code alters the actions.
    for (QAction* action : {FSaveInsert, FSaveUpdate})
        connect(action, &QAction::changed, this, [this] { UpdateSaveButton(); });
    // The action and its button are both turned off, and the button gives up its default role so
    // that Enter is not routed to it.
    acOk()->setEnabled(false);
    acOk()->setVisible(false);
    btOk()->setVisible(false);
    btOk()->setEnabled(false);
    btOk()->setDefault(false);
    // Until the read ends nothing is saved.
    FSaveInsert->setEnabled(false);
    FSaveUpdate->setEnabled(false);
    FSaveUpdate->setVisible(false);
    // The update action is hidden, so the button takes the state of the disabled insert action and
    // stays off until a mode is entered.
    UpdateSaveButton();
    // Cancelar asks first when there is something to lose.
    disconnect(acCancel(), &QAction::triggered, nullptr, nullptr);
    // The earlier receivers of this signal are disconnected first; one left connected would still
    // run whatever the user answers here.
    ActionList()->Connect(acCancel(), [this] {
        if (ConfirmDiscard())
            SetModalResult(mrCancel);
    });
    // Until the read ends the baseline is three empty texts, so closing an untouched window asks
    // nothing.
    KeepScriptsAsRead();
}

// Order: preparation, execution, completion. Plain texts are compared, so a change typed and then
// undone counts as no change.
QStringList TDataImportDesignDialog::ScriptTexts() const
{
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        texts << FScriptFrame->Editor(i)->text();
    return texts;
}

void TDataImportDesignDialog::KeepScriptsAsRead() { FScriptsAsRead = ScriptTexts(); }

// True means the window may close. FSaved is tested first because after a save the texts still
// differ from the baseline, which a save does not move.
bool TDataImportDesignDialog::ConfirmDiscard()
{
    if (FSaved || ScriptTexts() == FScriptsAsRead)
        return true;
    return TDialogs::NewQuestion()
        ->SetContent(QString::fromUtf8("Os scripts foram alterados e as alterações não foram salvas. "
                                       "Deseja descartá-las?"))
        .ShowModal()
        .IsPositiveResult();
}

// The base is asked first; when it refuses, the question is not shown.
bool TDataImportDesignDialog::CanCloseForm() { return TBaseDialogForm::CanCloseForm() && ConfirmDiscard(); }

void TDataImportDesignDialog::Design(const QString& AIdentifier, TDataSet* ATargetDataSet)
{
    // The dialog gets no owner, so it is deleted here once the modal loop ends. A task that ends
    // later finds its QPointer null.
    auto* dialog = TBaseForm::Create<TDataImportDesignDialog>(AIdentifier, ATargetDataSet);
    dialog->ShowModal();
    delete dialog;
}

// Derives the button from the actions afresh, so repeated calls do no harm. A mode switch fires
// changed after several of its setters, and the call after the last setter settles the state. With
// both actions hidden, the insert action decides.
void TDataImportDesignDialog::UpdateSaveButton()
{
    QAction* action = FSaveUpdate->isVisible() ? FSaveUpdate : FSaveInsert;
    FSaveButton->setEnabled(action->isEnabled());
}

// The geometry is set before the base handler runs, so that the base corrects the new geometry and
// not the old one. Without another main window, an available area of 1920 by 1040 gives 1728 by
// 936.
void TDataImportDesignDialog::showEvent(QShowEvent* AEvent)
{
    // Where the main window is and as large, else most of the screen (the base keeps it on the screen).
    if (QWidget* main = TBaseForm::ApplicationMainWindow(); main && main != this)
        setGeometry(main->geometry());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    TBaseDialogForm::showEvent(AEvent);
}

void TDataImportDesignDialog::AfterConstruction()
{
    TBaseDialogForm::AfterConstruction();
    struct TState
    {
        // Filled by the execute step and read by the terminate step. Null after a successful task
        // means that the server has no scheme for the identifier.
        std::unique_ptr<TDataImportDto> Scheme;
    };
    auto state = std::make_shared<TState>();
    // Copied so that the execute step never reaches into the window, which may be gone by then.
    const QString identifier = FIdentifier;
    QPointer<TDataImportDesignDialog> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self](bool&) {
            if (self)
                self->LockWaitForm();
        })
        ->SetOnExecute([state, identifier] {
            try {
                state->Scheme = TDataImportController::GetDataImport(identifier);
            } catch (const ERestClientRequestException& e) {
                // A 404 is swallowed here: Scheme stays null and the task still ends as a success,
                // which leads to insert mode. Other errors leave the step and lead to ReadFailed.
                if (!e.IsNotFound())
                    throw;
            }
        })
        ->SetOnTerminate([self, state](bool ASuccess) {
            if (!self)
                return;
            self->UnlockWaitForm();
            self->FRead = true;
            if (!ASuccess)
                self->ReadFailed();
            else if (state->Scheme)
                self->EnterUpdateMode(*state->Scheme);
            else
                self->EnterInsertMode();
            // Must follow the branches above: taken before SetScripts, the baseline would be the
            // empty texts and a freshly loaded scheme would count as changed.
            self->KeepScriptsAsRead();
            state->Scheme.reset();
        })
        ->Execute();
}

// Zero id, empty slug and version 0 are what Save then sends for a new record. The other action is
// hidden before this one is shown, so the two are not visible together.
void TDataImportDesignDialog::EnterInsertMode()
{
    FId = 0;
    FSlug.clear();
    FVersion = 0;
    FSaveUpdate->setEnabled(false);
    FSaveUpdate->setVisible(false);
    FSaveInsert->setVisible(true);
    FSaveInsert->setEnabled(true);
    UpdateSaveButton();
}

void TDataImportDesignDialog::EnterUpdateMode(const TDataImportDto& AScheme)
{
    // Save copies these three values unchanged into the record it sends, so they must come from
    // the scheme just read.
    FId = AScheme.Id();
    FSlug = AScheme.Slug();
    FVersion = AScheme.Version();
    FSaveInsert->setEnabled(false);
    FSaveInsert->setVisible(false);
    FSaveUpdate->setVisible(true);
    FSaveUpdate->setEnabled(true);
    FScriptFrame->SetScripts(AScheme.FPreparationScript, AScheme.FExecutionScript, AScheme.FCompletionScript);
    UpdateSaveButton();
}

void TDataImportDesignDialog::ReadFailed()
{
    // The failure itself is shown by the task's handler. Whether the window has a scheme is unknown:
    // neither a POST (a second scheme) nor a PUT may be sent.
    FId = 0;
    FSlug.clear();
    FVersion = 0;
    // The insert action is shown but disabled, which leaves a visible button that cannot be
    // pressed.
    FSaveInsert->setVisible(true);
    FSaveInsert->setEnabled(false);
    FSaveUpdate->setVisible(false);
    FSaveUpdate->setEnabled(false);
    UpdateSaveButton();
}

// Both checks raise before the task starts, so a refused save sends nothing and leaves the window
// open. The empty check comes first because Compile also returns false for empty editors, and the
// message would then speak of script errors.
void TDataImportDesignDialog::Save(bool AInsert)
{
    if (FScriptFrame->IsEmpty())
        throw EDialogException(QStringLiteral("Necessário informar ao menos um script válido!"));
    if (!FScriptFrame->Compile())
        throw EDialogException(QStringLiteral("Foram encontrados erros nos scripts, por favor verifique!"));
    // The outer pointer is shared by the three steps; the inner one is filled at the start and
    // emptied at the end.
    auto record = std::make_shared<std::unique_ptr<TDataImportDto>>();
    QPointer<TDataImportDesignDialog> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self, record](bool&) {
            if (!self)
                return;
            self->LockWaitForm();
            // The record is built in the start step because it reads the editors; the request then
            // works from this copy.
            auto scheme = std::make_unique<TDataImportDto>();
            scheme->SetId(self->FId);
            scheme->SetSlug(self->FSlug);
            scheme->SetVersion(self->FVersion);
            scheme->FIdentifier = self->FIdentifier;
            self->FScriptFrame->GetScripts(scheme->FPreparationScript, scheme->FExecutionScript,
                                           scheme->FCompletionScript);
            *record = std::move(scheme);
        })
        ->SetOnExecute([record, AInsert] {
            if (AInsert)
                TDataImportController::InsertDataImport(**record);
            else
                TDataImportController::UpdateDataImport(**record);
        })
        ->SetOnTerminate([self, record](bool ASuccess) {
            // Released before the window is tested, so the record goes even when the window is
            // gone.
            record->reset();
            if (!self)
                return;
            self->UnlockWaitForm();
            if (ASuccess) {
                // Set before the modal result, so that a close check made while closing asks
                // nothing. After a failure neither is set, and the scripts stay open for another
                // try.
                self->FSaved = true;
                self->SetModalResult(mrOk);
            }
        })
        ->Execute();
}

// Writes the present texts without compiling them. The baseline stays as it is, so exported
// changes still count as unsaved.
void TDataImportDesignDialog::ExportScheme()
{
    const QString fileName =
        ChooseDataImportFile(TDataImportFileDialogKind::SaveScheme, TDataImportConsts::SourceFileFilter());
    if (fileName.isEmpty())
        return;
    TDataImportDto scheme;
    scheme.FIdentifier = FIdentifier;
    FScriptFrame->GetScripts(scheme.FPreparationScript, scheme.FExecutionScript, scheme.FCompletionScript);
    TJsonUtils::SaveObjectToFile(scheme, fileName);
}

// Takes just the scripts from the file. Id, slug, version and identifier remain those of this
// window, so a later save still goes to its own scheme, and the imported texts count as unsaved
// changes when they differ from the baseline.
void TDataImportDesignDialog::ImportScheme()
{
    const QString fileName =
        ChooseDataImportFile(TDataImportFileDialogKind::OpenScheme, TDataImportConsts::SourceFileFilter());
    if (fileName.isEmpty())
        return;
    // A scheme file is one scheme record: a JSON object with the scripts. Anything else is said plainly.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDialogException(
            QString::fromUtf8("Não foi possível abrir o arquivo \"%1\".").arg(QFileInfo(fileName).fileName()),
            file.errorString());
    const QByteArray content = file.readAll();
    // The file is parsed into a separate record, so one that is refused leaves the editors
    // untouched.
    TDataImportDto scheme;
    QString details;
    if (!TDataImportScheme::ReadFile(content, scheme, &details))
        throw EDialogException(
            QString::fromUtf8("O arquivo \"%1\" não é um esquema de importação.").arg(QFileInfo(fileName).fileName()),
            details);
    FScriptFrame->SetScripts(scheme.FPreparationScript, scheme.FExecutionScript, scheme.FCompletionScript);
}
