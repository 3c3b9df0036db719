/*
 * Runs a modal editor over one report template, held as the single record of FTemplate. A
 * constructor fills that record and leaves one of two save actions visible; FormCreate then loads
 * the record's bytes, if it came from a source, into the report engine and opens the engine's
 * designer inside the window. Saving takes the template back from the engine into the record, adds
 * its digest and sends it from a worker, as an insert or an update according to the visible
 * action. The engine is borrowed from the caller, so its designer is closed before the panel that
 * hosts it goes.
 */
#include "Business.Report.Designer.Dialog.h"

#include "Business.Report.Consts.h"
#include "Business.Report.Info.Dialog.h"
#include "Controller.Report.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.DataSet.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Impl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

using Business::DescriptionField;
using Business::TemplateFileField;
using Business::TitleField;

namespace {

// The window is deleted on return, so the caller gets just this flag: true for mrOk, which
// SaveReport sets once the template is stored, and false after a cancel.
template <class T, class... TArgs>
bool RunDesigner(TArgs&&... AArgs)
{
    // Built under a unique_ptr: a designer that fails to open leaves no window behind.
    std::unique_ptr<T> dialog(new T(std::forward<TArgs>(AArgs)...));
    dialog->Construct();
    return dialog->ShowModal() == mrOk;
}
} // namespace

// Starts a new template with the identifier and the default title; FHasSource is not set, so
// FormCreate loads no bytes. Hiding the update action leaves the insert action visible, which
// SaveReport later reads as a request to insert.
TReportDesignerDialog::TReportDesignerDialog(QWidget* AOwner, IReport& AReport, const QString& AIdentifier)
    : TBaseForm(AOwner), FReport(AReport)
{
    BuildWindow();
    FTemplate->Append();
    FTemplate->FieldByName(QStringLiteral("Identifier")).SetAsString(AIdentifier);
    FTemplate->FieldByName(TitleField).SetAsString(Business::TReportConsts::DefaultTitle());
    FTemplate->FieldByName(QStringLiteral("Standard")).SetAsBoolean(false);
    FTemplate->Post();
    FSaveUpdate->setEnabled(false);
    FSaveUpdate->setVisible(false);
}

// Starts from an existing record, to edit it or to copy it. FHasSource makes FormCreate load the
// template bytes in both cases.
TReportDesignerDialog::TReportDesignerDialog(QWidget* AOwner, IReport& AReport, TDataSet& ASource, bool AEdit)
    : TBaseForm(AOwner), FReport(AReport), FHasSource(true)
{
    BuildWindow();
    if (AEdit) {
        // Nothing is reset here, unlike in the copy below, and hiding the insert action makes
        // SaveReport call UpdateReport.
        CopyRecordFrom(*FTemplate, ASource, false);
        FSaveInsert->setEnabled(false);
        FSaveInsert->setVisible(false);
    } else {
        // A copy is a new template: no id, slug, version or digest, and never standard.
        FTemplate->Append();
        FTemplate->FieldByName(QStringLiteral("Identifier"))
            .SetAsString(ASource.FieldByName(QStringLiteral("Identifier")).AsString());
        FTemplate->FieldByName(DescriptionField).SetAsString(ASource.FieldByName(DescriptionField).AsString());
        FTemplate->FieldByName(TemplateFileField).SetAsBytes(ASource.FieldByName(TemplateFileField).AsBytes());
        // A source titled Vendas gives a copy titled Cópia de "Vendas".
        FTemplate->FieldByName(TitleField)
            .SetAsString(Business::TReportConsts::DefaultCopyTitle(ASource.FieldByName(TitleField).AsString()));
        FTemplate->FieldByName(QStringLiteral("Standard")).SetAsBoolean(false);
        FTemplate->Post();
        FSaveUpdate->setEnabled(false);
        FSaveUpdate->setVisible(false);
    }
}

// closeEvent makes the same call; this one covers a window destroyed without a close event, such
// as one that failed to open.
TReportDesignerDialog::~TReportDesignerDialog()
{
    // The engine's designer lives in pnContent: tear it down while the panel is still there.
    FReport.CloseDesign();
}

// Both constructors call this first, because they go on to fill FTemplate and to hide one of the
// actions created here.
void TReportDesignerDialog::BuildWindow()
{
    setWindowTitle(QString::fromUtf8("Editor de relatórios"));
    resize(1000, 700);
    FTemplate = new TDataSet(this);
    FTemplate->setObjectName(QStringLiteral("cdsTemplate"));
    CreateTemplateDataSet(*FTemplate);
    // The caption follows the field, so code that writes the title, such as EditTitle, has no need
    // to refresh the window itself.
    FTemplate->FieldByName(TitleField).OnChange = [this](TField&) { UpdateCaption(); };

    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("pnContent"));
    auto* contentLayout = new QVBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the spare height to the designer panel; the footer is added without
    // one.
    RootLayout()->addWidget(FContent, 1);

    FEditTitle = ActionList()->AddAction(
        QStringLiteral("Alterar nomenclatura"), [this] { EditTitle(); }, QStringLiteral("acEditTitle"));
    // The two save actions share their text and handler. They differ in which constructor hides
    // them, and that choice alone decides between insert and update.
    FSaveInsert = ActionList()->AddAction(
        QStringLiteral("Salvar"), [this] { SaveReport(); }, QStringLiteral("acSaveInsert"));
    FSaveUpdate = ActionList()->AddAction(
        QStringLiteral("Salvar"), [this] { SaveReport(); }, QStringLiteral("acSaveUpdate"));
    FCancel = ActionList()->AddAction(
        QStringLiteral("Cancelar"), [this] { CancelDesign(); }, QStringLiteral("acCancel"));

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("pnFooter"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(10, 8, 10, 8);
    auto* editTitle = new QPushButton(footer);
    editTitle->setObjectName(QStringLiteral("btEditTitle"));
    TComponentFunctions::BindButtonToAction(editTitle, FEditTitle);
    // The button is "Alterar título"; the action it runs is "Alterar nomenclatura".
    editTitle->setText(QString::fromUtf8("Alterar título"));
    // Changing the action, for instance enabling it, emits changed; the label is written again
    // then, so that the action's own text does not replace it.
    connect(FEditTitle, &QAction::changed, editTitle,
            [editTitle] { editTitle->setText(QString::fromUtf8("Alterar título")); });
    footerLayout->addWidget(editTitle);
    footerLayout->addStretch(1);
    FSaveInsertButton = new QPushButton(footer);
    FSaveInsertButton->setObjectName(QStringLiteral("btSaveInsert"));
    FSaveUpdateButton = new QPushButton(footer);
    FSaveUpdateButton->setObjectName(QStringLiteral("btSaveUpdate"));
    auto* cancel = new QPushButton(footer);
    cancel->setObjectName(QStringLiteral("btCancel"));
    TComponentFunctions::BindButtonToAction(FSaveInsertButton, FSaveInsert);
    TComponentFunctions::BindButtonToAction(FSaveUpdateButton, FSaveUpdate);
    TComponentFunctions::BindButtonToAction(cancel, FCancel);
    for (QPushButton* button : {FSaveInsertButton, FSaveUpdateButton, cancel})
        button->setMinimumWidth(90);
    footerLayout->addWidget(FSaveInsertButton);
    footerLayout->addWidget(FSaveUpdateButton);
    footerLayout->addWidget(cancel);
    RootLayout()->addWidget(footer);
}

void TReportDesignerDialog::CreateTemplateDataSet(TDataSet& ADataSet)
{
    ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    ADataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    ADataSet.AddFieldDef(QStringLiteral("Identifier"), ftString, 50);
    ADataSet.AddFieldDef(TitleField, ftString, 75);
    ADataSet.AddFieldDef(DescriptionField, ftString, 250);
    // An MD5 digest in hexadecimal has 32 characters, which fits the 33 allowed here.
    ADataSet.AddFieldDef(QStringLiteral("TemplateMd5"), ftString, 33);
    ADataSet.AddFieldDef(TemplateFileField, ftBlob);
    ADataSet.AddFieldDef(QStringLiteral("Standard"), ftBoolean);
    ADataSet.CreateDataSet();
    // A save sends the record as it stands, not a list of edits, so no change log is needed.
    ADataSet.SetLogChanges(false);
}

void TReportDesignerDialog::FormCreate()
{
    TBaseForm::FormCreate();
    UpdateCaption();
    // The template has to be in the engine before the designer opens on it. A new template skips
    // this step, and the designer opens on what the engine already holds.
    if (FHasSource)
        FReport.SetTemplateFromBlobField(&FTemplate->FieldByName(TemplateFileField)).Build();
    FReport.DesignInPanel(FContent);
}

bool TReportDesignerDialog::Insert(IReport& AReport, const QString& AIdentifier)
{
    return RunDesigner<TReportDesignerDialog>(nullptr, AReport, AIdentifier);
}

// The false picks the copy branch of the constructor, so the result is stored as a new template
// and not over ASource.
bool TReportDesignerDialog::Insert(IReport& AReport, TDataSet& ASource)
{
    return RunDesigner<TReportDesignerDialog>(nullptr, AReport, ASource, false);
}

bool TReportDesignerDialog::Edit(IReport& AReport, TDataSet& ASource)
{
    return RunDesigner<TReportDesignerDialog>(nullptr, AReport, ASource, true);
}

void TReportDesignerDialog::UpdateCaption()
{
    setWindowTitle(Business::TReportConsts::DesignerCaption(FTemplate->FieldByName(TitleField).AsString()));
}

void TReportDesignerDialog::showEvent(QShowEvent* AEvent)
{
    // Where the main window is and as large, else most of the screen (the base keeps it on the screen).
    const QSize main = TReport::MainWindowSize();
    // A visible main window gives both position and size, otherwise a usable size from
    // MainWindowSize is taken, and last 90 percent of the free screen area: 1920 by 1040 gives
    // 1728 by 936.
    if (QWidget* window = TBaseForm::ApplicationMainWindow(); window && window != this && window->isVisible())
        setGeometry(window->geometry());
    else if (main.isValid() && !main.isEmpty())
        resize(main);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    TBaseForm::showEvent(AEvent);
}

// The dialog works on local copies, so a cancelled one leaves the record untouched. OnEditInfo,
// when set, answers in place of the dialog.
void TReportDesignerDialog::EditTitle()
{
    QString title = FTemplate->FieldByName(TitleField).AsString();
    QString description = FTemplate->FieldByName(DescriptionField).AsString();
    const bool accepted = OnEditInfo ? OnEditInfo(title, description) : TReportInfoDialog::Edit(title, description);
    if (!accepted)
        return;
    FTemplate->Edit();
    FTemplate->FieldByName(TitleField).SetAsString(title);
    FTemplate->FieldByName(DescriptionField).SetAsString(description);
    FTemplate->Post();
}

// Asks first, then writes the engine's template into the record and stores it in the background.
// If the call fails the window stays open with its save action still enabled, so the user can try
// again.
void TReportDesignerDialog::SaveReport()
{
    const bool negative = TDialogs::NewQuestion()
                              ->SetContent(QString::fromUtf8("Deseja realmente salvar as alterações realizadas?"))
                              .ShowModal()
                              .IsNegativeResult();
    if (negative)
        return;

    // The metadata is set before GetTemplate so that it is part of the bytes taken below. The zero
    // dates keep the time of saving out of those bytes, and so out of the digest.
    TReportMetadata& metadata = FReport.GetInstance().Template().Metadata;
    metadata.Author = TAppUtils::CompanyName();
    metadata.Created = 0.0;
    metadata.Modified = 0.0;
    // An empty result gets an empty digest, not the MD5 of zero bytes.
    const QByteArray bytes = FReport.GetTemplate();
    FTemplate->Edit();
    FTemplate->FieldByName(TemplateFileField).SetAsBytes(bytes);
    // The digest describes the bytes sent, never those of an earlier version.
    FTemplate->FieldByName(QStringLiteral("TemplateMd5"))
        .SetAsString(bytes.isEmpty()
                         ? QString()
                         : QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    FTemplate->Post();

    // The record is read from the dataset here, on the UI thread; the worker only sends it.
    std::shared_ptr<TReportDto> report(DataSetToObject<TReportDto>(*FTemplate));
    // The action is asked here, on the UI thread. The worker receives this flag and the shared
    // record by value and touches no member of the window.
    const bool insert = FSaveInsert->isVisible();
    QPointer<TReportDesignerDialog> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Salvando modelo...")); })
        ->SetOnExecute([report, insert] {
            if (insert)
                TReportController::InsertReport(*report);
            else
                TReportController::UpdateReport(*report);
        })
        ->SetOnTerminate([this](bool ASuccess) {
            // The lock is released after a failure too, since closeEvent refuses to close a locked
            // window.
            UnlockWaitForm();
            if (ASuccess) {
                // Stored: nothing more is saved from this window, which closes with OK.
                FDiscardConfirmed = true;
                FSaveInsert->setEnabled(false);
                FSaveUpdate->setEnabled(false);
                SetModalResult(mrOk);
            }
        })
        ->Execute();
}

// An unmodified design goes without a question. A yes is remembered, so CancelDesign followed by
// closeEvent asks once; a no leaves the flag false, and the next attempt asks again.
bool TReportDesignerDialog::ConfirmDiscard()
{
    if (FDiscardConfirmed || !FReport.IsModified())
        return true;
    const bool positive = TDialogs::NewQuestion()
                              ->SetContent(QString::fromUtf8("Deseja realmente cancelar as alterações realizadas?"))
                              .ShowModal()
                              .IsPositiveResult();
    FDiscardConfirmed = positive;
    return positive;
}

void TReportDesignerDialog::CancelDesign()
{
    if (!ConfirmDiscard())
        return;
    SetModalResult(mrCancel);
    // In a modal run the result set above ends the dialog; a window shown without one has to be
    // closed here.
    if (!IsModalRunning())
        close();
}

// A locked window refuses to close before any question is put, and a result of mrOk skips the
// question because the template is already stored. The refusal must return before CloseDesign, or
// the window would stay open without its designer.
void TReportDesignerDialog::closeEvent(QCloseEvent* AEvent)
{
    // The close box and Esc ask as Cancel does before a modified design goes.
    if (IsLocked() || (ModalResult() != mrOk && !ConfirmDiscard())) {
        AEvent->ignore();
        return;
    }
    FReport.CloseDesign();
    TBaseForm::closeEvent(AEvent);
}

// Plain Esc takes the path of the cancel action, with its question and its mrCancel result; Esc
// with a modifier, like other keys, goes to the base form.
void TReportDesignerDialog::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        FCancel->trigger();
        AEvent->accept();
        return;
    }
    TBaseForm::keyPressEvent(AEvent);
}
