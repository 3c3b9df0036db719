/*
 * Builds and runs the window that edits employees. The constructor defines the data set's fields,
 * lays out the editors and creates the two extra actions; FormCreate() then adds what depends on
 * the base form's own setup: toolbar entries, printing, the avatar frame and the validators.
 * Editors and fields are tied by name through the "dataField" property. While a record is edited,
 * both the e-mail validator and leaving the e-mail editor lead to FillUserNameFromEmail().
 * UpdateActionsState() derives the extra actions from the state of Save, and their handlers open
 * modal dialogs for the current employee.
 */
#include "Business.Employee.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Base.LoadImageFrame.h"
#include "Business.Email.Functions.h"
#include "Business.Employee.Dto.h"
#include "Business.Employee.PasswordForm.h"
#include "Business.Employee.ReportModule.h"
#include "Business.EmployeeJobResource.SelectDialog.h"
#include "Controller.MainDto.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Querying.Impl.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Builds one right as a check box with an explanatory note below it. The check box comes back
// through ABox, so the caller's member is set as a side effect, while the returned widget is the
// wrapper that goes into the layout.
QWidget* NewRight(QCheckBox*& ABox, const QString& ACaption, const QString& AField, const QString& ANote,
                  QWidget* AParent)
{
    auto* box = new QWidget(AParent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    ABox = new QCheckBox(ACaption, box);
    ABox->setObjectName(QStringLiteral("ct") + AField);
    ABox->setProperty("dataField", AField);
    auto* note = new QLabel(ANote, box);
    note->setWordWrap(true);
    // Disabling the label only greys its text, which sets the note apart from the caption.
    note->setEnabled(false);
    note->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(ABox);
    layout->addWidget(note);
    return box;
}

// The field name serves twice: "FirstName" gives the object name "ctFirstName" and the "dataField"
// value "FirstName".
QLineEdit* NewEdit(const QString& AField, QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QStringLiteral("ct") + AField);
    edit->setProperty("dataField", AField);
    return edit;
}
} // namespace

// For "a@b@c" the index is 1 and the result "a". For "@b" the index is 0 and the result is empty,
// as it is for "ab", where the index is -1.
QString TEmployeeMainForm::UserNameFromEmail(const QString& AEmail)
{
    const qsizetype at = AEmail.indexOf(QLatin1Char('@'));
    // The negative case needs its own branch because left(-1) would return the whole string.
    return at < 0 ? QString() : AEmail.left(at);
}

std::shared_ptr<IQuerying> TEmployeeMainForm::NewPrintListQuery()
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    // GetCondition() gives access to the query's own condition, so the chained criteria end up in
    // the query that is returned.
    query->GetCondition()
        ->AddEqualCriteria(QStringLiteral("Inactive"), false)
        ->AddDifferentCriteria(QStringLiteral("Id"), BuiltInEmployeeId);
    return query;
}

TEmployeeMainForm::TEmployeeMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Colaboradores"));
    resize(860, 600);

    // These names are repeated as the "dataField" values of the editors below and in the
    // FieldByName() calls, so a renamed field has to be changed in all those places.
    odsMaster()->SetObjectClass(QStringLiteral("TEmployeeDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Code"), ftString, 150);
    odsMaster()->AddFieldDef(QStringLiteral("Email"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("Username"), ftString, 255);
    odsMaster()->AddFieldDef(QStringLiteral("FirstName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("LastName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("NickName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("Avatar"), ftBlob);
    odsMaster()->AddFieldDef(QStringLiteral("ManagesCosts"), ftBoolean);
    odsMaster()->AddFieldDef(QStringLiteral("ManagesTimeSheet"), ftBoolean);
    odsMaster()->AddFieldDef(QStringLiteral("ExecutesTimeSheet"), ftBoolean);

    QWidget* content = LayoutGroupContent();
    auto* top = new QHBoxLayout();
    auto* fields = new QGridLayout();
    FFirstName = NewEdit(QStringLiteral("FirstName"), content);
    FLastName = NewEdit(QStringLiteral("LastName"), content);
    FNickName = NewEdit(QStringLiteral("NickName"), content);
    FEmail = NewEdit(QStringLiteral("Email"), content);
    FUsername = NewEdit(QStringLiteral("Username"), content);
    FCode = NewEdit(QStringLiteral("Code"), content);
    fields->addWidget(NewCaptionedEditor(QStringLiteral("Nome"), FFirstName, content), 0, 0);
    fields->addWidget(NewCaptionedEditor(QStringLiteral("Sobrenome"), FLastName, content), 0, 1);
    fields->addWidget(NewCaptionedEditor(QStringLiteral("Apelido"), FNickName, content), 0, 2);
    fields->addWidget(NewCaptionedEditor(QStringLiteral("Email"), FEmail, content), 1, 0);
    fields->addWidget(NewCaptionedEditor(QStringLiteral("Nome de usuário para acesso ao sistema"), FUsername, content),
                      1, 1);
    fields->addWidget(NewCaptionedEditor(QString::fromUtf8("Código de leitura para apontamentos"), FCode, content), 1,
                      2);
    // Row 2 holds no editor. Its stretch takes the spare height, which keeps the two editor rows
    // together at the top.
    fields->setRowStretch(2, 1);
    for (int column = 0; column < 3; ++column)
        fields->setColumnStretch(column, 1);
    top->addLayout(fields, 1);
    auto* avatar = new QGroupBox(QStringLiteral("Foto/Avatar"), content);
    avatar->setObjectName(QStringLiteral("LayoutGroupAvatar"));
    avatar->setFixedWidth(170);
    avatar->setMinimumHeight(180);
    // Passing the group as parent installs the layout on it, so no pointer is kept. The group
    // stays empty until FormCreate() creates the avatar frame in it.
    new QVBoxLayout(avatar);
    FAvatarGroup = avatar;
    top->addWidget(avatar);

    auto* rights = new QVBoxLayout();
    rights->addWidget(NewRight(
        FManagesTimeSheet, QStringLiteral("Colaborador escolhe qual será o operador no seu apontamento de horas"),
        QStringLiteral("ManagesTimeSheet"),
        QStringLiteral("Ao marcar essa opção, este colaborador passará a conseguir escolher qual será o operador do "
                       "recurso no momento em que estiver registrando um apontamento de horas."),
        content));
    rights->addWidget(NewRight(FExecutesTimeSheet, QStringLiteral("Colaborador da produção"),
                               QStringLiteral("ExecutesTimeSheet"),
                               QStringLiteral("Ao marcar essa opção, este colaborador aparece na lista de operadores "
                                              "na tela de apontamento de horas."),
                               content));
    rights->addWidget(
        NewRight(FManagesCosts, QStringLiteral("Colaborador pode visualizar custos"), QStringLiteral("ManagesCosts"),
                 QStringLiteral("Ao marcar esta opção, o colaborador irá visualizar os valores dos campos "
                                "relativos aos custos produtivos que são informados ao sistema."),
                 content));

    // The cast is unchecked: it relies on the base form having given the content widget a
    // QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    layout->addLayout(top);
    layout->addLayout(rights);
    layout->addStretch();

    // Both actions are created in the constructor because UpdateActionsState() uses them without a
    // null test; they must exist before it first runs.
    FJobResources = ActionList()->AddAction(
        QStringLiteral("Recursos"), [this] { acJobResourcesExecute(); }, QStringLiteral("acJobResources"));
    FJobResources->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    FPassword = ActionList()->AddAction(
        QStringLiteral("Senha"), [this] { acPasswordExecute(); }, QStringLiteral("acPassword"));
    FPassword->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
}

// This body runs before the base destructors delete the child widgets, so the editor can still be
// reached and disconnected in time.
TEmployeeMainForm::~TEmployeeMainForm()
{
    // A focused e-mail editor finishes its edit while the window's widgets are destroyed: the window's own
    // handler must not run then.
    if (FEmail)
        FEmail->disconnect(this);
}

// The base class goes first: the toolbar and the field links used below belong to its part of the
// window.
void TEmployeeMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    AddToolbarAction(FJobResources);
    AddToolbarAction(FPassword);
    FCanDoPrint = true;
    // The loading function is passed, not called, so opening the window does not itself fetch the
    // printed list.
    FPrintList = AddPrintListAction(TEmployeeReportModule::StaticClassName(), &PrintListData);
    FAvatar = TBaseFrame::Create<TBaseLoadImageFrame>(FAvatarGroup, odsMaster(), QStringLiteral("Avatar"));

    SetRequiredTextValidator(FFirstName, QString::fromUtf8("Necessário informar o nome do colaborador."));
    // Without a field link no validator is set. The user name is filled before the address is
    // judged, so "ana@" typed over a blank user name yields "ana" even if the address is then
    // refused. Returning nullopt means the value is accepted.
    if (TFieldLink* link = FieldLinkOf(FEmail))
        link->SetValidator([this](const TField& AField) -> std::optional<QString> {
            FillUserNameFromEmail();
            if (!TEmailFunctions::IsValidEmail(AField.AsString()))
                return QString::fromUtf8("Informe um e-mail válido para o colaborador.");
            return std::nullopt;
        });
    // Leaving the e-mail fills the user name at once (the link has written the address by then).
    connect(FEmail, &QLineEdit::editingFinished, this,
            [this] { TDialogs::Protect([this] { FillUserNameFromEmail(); }); });
}

void TEmployeeMainForm::FillUserNameFromEmail()
{
    // Writing the user name changes the current record, so this does nothing unless the data set
    // is open and already being edited.
    if (!odsMaster()->Active() || !odsMaster()->IsEditing())
        return;
    const QString email = odsMaster()->FieldByName(QStringLiteral("Email")).AsString();
    // Both conditions must hold to stop here. A text that is invalid but not blank goes on to the
    // next step.
    if (!TEmailFunctions::IsValidEmail(email) && IsEmptyText(email))
        return;
    TField& userName = odsMaster()->FieldByName(QStringLiteral("Username"));
    // The blank test also lets the two triggers follow each other: once the first has filled the
    // name, the second leaves it as it is, and so does a later change of the e-mail.
    if (IsEmptyText(userName.AsString()))
        userName.SetAsString(UserNameFromEmail(email));
}

// The base class runs first because the state of Save is read below; read earlier, it could still
// be that of the previous state.
void TEmployeeMainForm::UpdateActionsState(TDataSetState AState)
{
    TMainDtoMultiRecordBaseForm::UpdateActionsState(AState);
    const bool hasRecords = odsMaster()->Active() && !odsMaster()->IsEmpty();
    // A hidden or disabled Save stands for "nothing is being edited". Visibility and enabling are
    // followed separately, so each extra action mirrors Save on both counts.
    const bool saveHidden = !acSave()->isVisible();
    const bool saveDisabled = !acSave()->isEnabled();
    FJobResources->setVisible(saveHidden && hasRecords);
    FJobResources->setEnabled(saveDisabled && hasRecords);
    // The password action does not look at hasRecords; on an empty data set its handler returns
    // without opening the dialog.
    FPassword->setVisible(saveHidden);
    FPassword->setEnabled(saveDisabled);
}

void TEmployeeMainForm::acJobResourcesExecute()
{
    // The handler is public and can be called without the button, so it checks for a current
    // record itself.
    if (!odsMaster()->Active() || odsMaster()->IsEmpty())
        return;
    // The employee is a separate object owned by this method. It is declared before the dialog,
    // which receives a plain pointer to it, so it is destroyed after the dialog.
    const std::unique_ptr<TEmployeeDto> employee = odsMaster()->GetObjectAs<TEmployeeDto>();
    if (!employee)
        return;
    std::unique_ptr<TEmployeeJobResourceSelectDialog> dialog(
        TBaseForm::Create<TEmployeeJobResourceSelectDialog>(employee.get()));
    // The unique_ptr deletes the dialog. If closing deleted it too, it would be destroyed twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->ShowModal();
}

void TEmployeeMainForm::acPasswordExecute()
{
    if (!odsMaster()->Active() || odsMaster()->IsEmpty())
        return;
    // The id is taken from the current row before the dialog opens, so the dialog works with a
    // fixed number and not with the data set.
    const int id = odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger();
    std::unique_ptr<TEmployeePasswordForm> dialog(TBaseForm::Create<TEmployeePasswordForm>(this, id));
    // As with the job resources dialog, the unique_ptr alone deletes the form.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The password form sets mrOk only after the request has succeeded, so a cancelled or failed
    // change shows no success message.
    if (dialog->ShowModal() == mrOk)
        ShowSnackbar(this, TDialogsKindEnum::Success, QStringLiteral("Senha alterada com sucesso!"));
}

// Being static, it cannot reach the window's widgets, which must not be touched outside the GUI
// thread.
TReportData TEmployeeMainForm::PrintListData()
{
    TReportData data;
    data.List = TMainDtoController::SelectAll<TEmployeeDto>(NewPrintListQuery());
    return data;
}
