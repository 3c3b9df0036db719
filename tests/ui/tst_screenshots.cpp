// Renders each dialog kind, the progress window, a snackbar and a locked window under its wait overlay to
// PNG files in the build tree (screenshots/), for a reviewer to look at.
#include "Base.DialogForm.h"
#include "Base.ToolbarMdiChildForm.h"
#include "Frontend.Msgs.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Dialogs.h"
#include "Zo.Dialogs.Message.Impl.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.ProgressBar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#ifndef VW_SCREENSHOT_DIR
// Fallback for a build that does not define the macro. The path is relative, so the images then
// land under the working directory of the test process.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

class TSampleWindow : public TBaseToolbarMdiChildForm
{
public:
    VW_CLASS_NAME("TSampleWindow")
    TSampleWindow()
    {
        setWindowTitle(QStringLiteral("Parceiros"));
        resize(900, 560);
        const QStringList actions{QStringLiteral("Novo"), QStringLiteral("Editar"), QStringLiteral("Excluir"),
                                  QStringLiteral("Salvar"), QStringLiteral("Cancelar")};
        // Runs parallel to the captions above: entry i is the icon of action i. The loop is
        // bounded by the captions alone, so a new caption needs an icon at the same position or
        // the array is read past its end.
        const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                                QStyle::SP_TrashIcon, QStyle::SP_DialogSaveButton,
                                                QStyle::SP_DialogCancelButton};
        for (int i = 0; i < actions.size(); ++i) {
            QAction* action = ActionList()->AddAction(actions[i], [] {});
            action->setIcon(style()->standardIcon(icons[i]));
            AddToolbarAction(action);
        }
        auto* group = new QGroupBox(QStringLiteral("Dados do parceiro"), MainLayoutControl());
        auto* form = new QFormLayout(group);
        form->addRow(QStringLiteral("Nome"), new QLineEdit(QStringLiteral("Fornecedor Alfa Ltda"), group));
        form->addRow(QStringLiteral("Documento"), new QLineEdit(QStringLiteral("11.222.333/0001-81"), group));
        form->addRow(QStringLiteral("Tipo"), new QLineEdit(QStringLiteral("Fornecedor"), group));
        MainLayoutControlGroupRoot()->addWidget(group);
        auto* grid = new QTableView(MainLayoutControl());
        // The grid is the parent of the model, so deleting the window also frees the model. The
        // model takes ownership of the items given to appendRow.
        auto* model = new QStandardItemModel(0, 3, grid);
        model->setHorizontalHeaderLabels(
            {QStringLiteral("Logradouro"), QStringLiteral("Cidade"), QStringLiteral("UF")});
        const QList<QStringList> rows{{"Rua das Flores, 100", "Joinville", "SC"},
                                      {"Av. Brasil, 2000", "Curitiba", "PR"},
                                      {"Rua XV de Novembro, 15", "Blumenau", "SC"}};
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& cell : row)
                items.append(new QStandardItem(cell));
            model->appendRow(items);
        }
        // The model must be attached before the widths are set, because the header has no columns
        // to resize until then. Columns 0 and 1 get 300 and 200 pixels, and the last one stretches
        // over what remains.
        grid->setModel(model);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setColumnWidth(0, 300);
        grid->setColumnWidth(1, 200);
        MainLayoutControlGroupRoot()->addWidget(grid, 1);
    }
};

class TSampleDialog : public TBaseDialogForm
{
public:
    VW_CLASS_NAME("TSampleDialog")
    explicit TSampleDialog(QWidget* AOwner = nullptr) : TBaseDialogForm(AOwner)
    {
        setWindowTitle(QStringLiteral("Alterar senha"));
        resize(380, 200);
        auto* form = new QFormLayout(LayoutGroupContent());
        form->addRow(QStringLiteral("Senha atual"), new QLineEdit(LayoutGroupContent()));
        form->addRow(QStringLiteral("Nova senha"), new QLineEdit(LayoutGroupContent()));
        form->addRow(QStringLiteral("Confirmação"), new QLineEdit(LayoutGroupContent()));
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase ahead of the
// others. Because this Q_OBJECT class lives in a .cpp file, the generated .moc must be included at
// the end of it.
class TScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageDialogs();
    void progressWindow();
    void lockedWindowWithOverlay();
    void snackbarAndDialogForm();
    void darkSkin();

private:
    void Save(QWidget* AWidget, const QString& AName);
    // Target folder of Save, set by initTestCase before any picture is taken.
    QDir FDir;
};

void TScreenshots::initTestCase()
{
    // Creates missing parent folders too, and succeeds when the folder already exists, so repeated
    // runs write into the same place.
    QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
    FDir = QDir(QStringLiteral(VW_SCREENSHOT_DIR));
}

// Writes one widget to AName plus ".png", so "snackbar" becomes snackbar.png. An existing file of
// that name is replaced, so names must be unique across all the tests. A failed QVERIFY returns
// from Save only: the calling test goes on and still reaches its own cleanup.
void TScreenshots::Save(QWidget* AWidget, const QString& AName)
{
    // Lets pending show, layout and paint events run first, so that the picture has the final
    // geometry and the latest texts.
    QCoreApplication::processEvents();
    const QPixmap shot = AWidget->grab();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(FDir.filePath(AName + QStringLiteral(".png"))));
}

void TScreenshots::messageDialogs()
{
    const TDialogsConfig config = TUiTestEnvironment::DialogsConfig();
    // The cases below fill these fields by position, so the order here matters. Name is also the
    // file name.
    struct TCase
    {
        QString Name;
        TDialogsKindEnum Kind;
        QString Title;
        QString Content;
        QString Details;
        QString Confirmation;
        QString Footer;
    };
    const QString crlf = QStringLiteral("\r\n");
    // Empty strings stand for parts a case does not use, and they are still passed to the setters.
    // The last case puts HTML tags in the details, so its picture shows how text that looks like
    // markup is rendered.
    const QList<TCase> cases{
        {"dialog-information", TDialogsKindEnum::Information, "Importação concluída",
         "Foram importados 42 registros de parceiros.", "", "", ""},
        {"dialog-error", TDialogsKindEnum::Error, "",
         TFrontendMsgs::ErrorListHeading() + " " + crlf + crlf + " - O nome é obrigatório." + crlf + crlf
             + "- O documento informado é inválido.",
         "Id da requisição: 5f2c9a", "", ""},
        {"dialog-warning", TDialogsKindEnum::Warning, "Atenção", "O período informado é maior que 90 dias.", "", "",
         "A consulta pode demorar alguns minutos."},
        {"dialog-question", TDialogsKindEnum::Question, "Excluir registro",
         "Deseja realmente excluir o registro selecionado?", "", "Não perguntar novamente", ""},
        {"dialog-success", TDialogsKindEnum::Success, "", "Senha alterada com sucesso.", "", "",
         "Use a nova senha no próximo acesso."},
        {"dialog-server-error-markup", TDialogsKindEnum::Error, "", TFrontendMsgs::InvalidServerResponse(),
         "Server response: <html><body><h1>502 Bad Gateway</h1></body></html>", "", ""},
    };
    for (const TCase& c : cases) {
        TDialogsMessage message(config, c.Kind);
        message.SetTitle(c.Title).SetContent(c.Content).AddDetails(c.Details).AddConfirmation(c.Confirmation);
        message.AddFooterNote(c.Kind, c.Footer);
        TTaskDialog& dialog = message.Dialog();
        dialog.show();
        dialog.adjustSize();
        Save(&dialog, c.Name);
        // A dialog that reports details gets a second picture with them opened, for example
        // dialog-error.png and then dialog-error-expanded.png.
        if (dialog.HasDetails()) {
            dialog.SetExpanded(true);
            Save(&dialog, c.Name + QStringLiteral("-expanded"));
        }
        dialog.hide();
    }
}

void TScreenshots::progressWindow()
{
    TDialogsProgressForm form(TUiTestEnvironment::DialogsConfig());
    form.show();
    Save(&form, QStringLiteral("progress-marquee"));
    // The first picture was taken before any position was set; this one shows 50 of 200. The
    // caption is passed separately as text, so it has to be kept in step with the numbers: 50 /
    // 200 = 25%.
    form.Setters()
        ->SetText(QStringLiteral("Baixando a nova versão do sistema..."))
        .SetPosition(50, 200, QStringLiteral("25%"));
    Save(&form, QStringLiteral("progress-position"));
    form.Finish(mrOk);
}

void TScreenshots::lockedWindowWithOverlay()
{
    auto* window = TBaseForm::Create<TSampleWindow>();
    window->show();
    Save(window, QStringLiteral("window-unlocked"));
    // Here the first text is empty and the second is given; darkSkin does the reverse, so the
    // pictures cover both forms of the overlay.
    window->LockWaitForm(QString(), QStringLiteral("Carregando os parceiros..."));
    Save(window, QStringLiteral("window-locked-wait"));
    window->UnlockWaitForm();
    delete window;
}

void TScreenshots::snackbarAndDialogForm()
{
    // The times are set through a static call and outlive this test, which is why they are set
    // again once the picture is taken.
    TDialogsSnackbar::SetTimes(1, 60000);
    auto* window = TBaseForm::Create<TSampleWindow>();
    window->show();
    QCoreApplication::processEvents();
    auto* anchor = window->ToolbarPanel();
    TDialogs::NewSnackbar()
        ->SetKind(TDialogsKindEnum::Success)
        .SetMessage(TFrontendMsgs::RecordInserted())
        .Show(anchor);
    // Runs the event loop for 50 ms, so timers can fire and the snackbar can appear before the
    // grab. A plain sleep would process no events.
    QTest::qWait(50);
    Save(window, QStringLiteral("snackbar"));
    // The snackbar is anchored to a panel of this window, so it is hidden before the window is
    // deleted.
    TDialogsSnackbar::HideShared();
    TDialogsSnackbar::SetTimes(0, 0);
    delete window;

    auto* dialog = TBaseForm::Create<TSampleDialog>();
    dialog->show();
    Save(dialog, QStringLiteral("dialog-form"));
    delete dialog;

    // A dialog with an owner is a window of its own: the owner shows none of it.
    auto* owner = TBaseForm::Create<TSampleWindow>();
    owner->show();
    auto* owned = TBaseForm::Create<TSampleDialog>(owner);
    owned->show();
    QCoreApplication::processEvents();
    Save(owner, QStringLiteral("window-with-owned-dialog"));
    Save(owned, QStringLiteral("dialog-owned"));
    // Only the owner is deleted explicitly and the owned dialog is left to go with it, so neither
    // pointer may be used after this.
    delete owner;
}

void TScreenshots::darkSkin()
{
    // The skin is application-wide and is chosen before the window is built, so the window is
    // created under it.
    TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
    auto* window = TBaseForm::Create<TSampleWindow>();
    window->show();
    window->LockWaitForm(QStringLiteral("Salvando"), QString());
    Save(window, QStringLiteral("window-dark-locked-wait"));
    window->UnlockWaitForm();
    delete window;
    TDialogsMessage message(TUiTestEnvironment::DialogsConfig(), TDialogsKindEnum::Question);
    message.SetTitle(QStringLiteral("Sair do sistema")).SetContent(QStringLiteral("Deseja realmente sair?"));
    message.Dialog().show();
    Save(&message.Dialog(), QStringLiteral("dialog-dark-question"));
    message.Dialog().hide();
    // Puts the light skin back for whatever runs next in this process; a test added after this one
    // would otherwise be drawn dark.
    TSkin::SetCurrentSkin(TSkinNameEnum::White);
}

VW_UI_TEST_MAIN(TScreenshots)
#include "tst_screenshots.moc"
