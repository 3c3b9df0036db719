/*
 * Builds the profile editors over the master dataset and moves the profile between that dataset
 * and the server in background tasks. The constructor defines fields and widgets, ConstructSteps
 * opens the dataset and binds the widgets, AfterConstruction adds the avatar frame and FormCreate
 * starts the first load. A save takes a DTO out of the dataset, sends it and calls
 * LoadUserProfile(true), whose end releases the lock the save took. Whether the dataset holds a
 * row decides in UpdateActionsState, acEditExecute and SaveUserProfile if editing or storing is
 * possible.
 */
#include "Business.UserProfile.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Base.LoadImageFrame.h"
#include "Business.GlobalData.h"
#include "Business.UserProfile.PasswordForm.h"
#include "Controller.UserProfile.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Links.h"
#include "Zo.Dialogs.h"
#include "Zo.Skin.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A swatch of the skin's background for the skin combo box.
QIcon SkinIcon(const QColor& ABackground, const QColor& AForeground)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(ABackground);
    // The half-pixel offset centres the 1-pixel pen on the edge pixels: the outline from 0.5 to
    // 15.5 paints 0 to 16 and is not clipped. The two bars below, 8 and 6 pixels wide, stand for
    // lines of text in the foreground colour.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AForeground);
    painter.drawRect(QRectF(4, 5, 8, 2));
    painter.drawRect(QRectF(4, 9, 6, 2));
    return QIcon(pixmap);
}

} // namespace

TUserProfileMainForm::TUserProfileMainForm(QWidget* AOwner) : TBaseDataForm(AOwner)
{
    setObjectName(QStringLiteral("UserProfileMainForm"));
    setWindowTitle(QStringLiteral("Meu perfil"));
    resize(640, 520);

    odsMaster()->SetObjectClass(QStringLiteral("TUserProfileDto"));
    odsMaster()->AddFieldDef(QStringLiteral("UserId"), ftInteger);
    // The account's texts keep the width the server stores (255), so a save never sends them cut.
    odsMaster()->AddFieldDef(QStringLiteral("Username"), ftString, 255);
    odsMaster()->AddFieldDef(QStringLiteral("Email"), ftString, 255);
    odsMaster()->AddFieldDef(QStringLiteral("FirstName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("LastName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("NickName"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("Avatar"), ftBlob);
    odsMaster()->AddFieldDef(QStringLiteral("SkinName"), ftString, 25);
    // A profile without a skin shows (and saves) the white one; the skin applied is the one shown.
    odsMaster()->OnSetObject = [](TObjectDataSet& ADataSet) {
        TField& skin = ADataSet.FieldByName(QStringLiteral("SkinName"));
        // The round trip through the enum rewrites the stored text as ToSkinTitle spells it, the
        // same form the combo box items carry as their data.
        skin.SetAsString(TSkinNameEnumHelper::ToSkinTitle(TSkinNameEnumHelper::FromSkinTitle(skin.AsString())));
    };

    QWidget* content = MainLayoutControl();
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // No layout is passed here or in the calls below, because the grid places the editors further
    // down together with their captions.
    FUsername = AddEdit(content, QStringLiteral("ctUsername"), QStringLiteral("Username"),
                        QStringLiteral("Nome de usuário para acesso ao sistema"), nullptr);
    FEmail = AddEdit(content, QStringLiteral("ctEmail"), QStringLiteral("Email"), QStringLiteral("Email"), nullptr);
    for (QLineEdit* edit : {FUsername, FEmail}) {
        edit->setReadOnly(true);
        // UpdateActionsState leaves these two out of the editors it enables, so they stay disabled
        // in every dataset state.
        edit->setEnabled(false);
    }
    FFirstName =
        AddEdit(content, QStringLiteral("ctFirstName"), QStringLiteral("FirstName"), QStringLiteral("Nome"), nullptr);
    FLastName = AddEdit(content, QStringLiteral("ctLastName"), QStringLiteral("LastName"), QStringLiteral("Sobrenome"),
                        nullptr);
    FNickName =
        AddEdit(content, QStringLiteral("ctNickName"), QStringLiteral("NickName"), QStringLiteral("Apelido"), nullptr);
    // The same limit as the three field definitions above, so the editor stops the typing before
    // the field's width is exceeded.
    for (QLineEdit* edit : {FFirstName, FLastName, FNickName})
        edit->setMaxLength(100);

    FSkinName = new QComboBox(content);
    FSkinName->setObjectName(QStringLiteral("ctSkinName"));
    // AddEdit sets this property on the line edits; the combo box is created by hand and needs it
    // too, as the field name for the binding in ConstructSteps.
    FSkinName->setProperty("dataField", QStringLiteral("SkinName"));
    // The item shows a Portuguese caption but carries the skin title as its data, so the caption
    // can change without touching what is stored.
    FSkinName->addItem(SkinIcon(QColor(0xF3, 0xF3, 0xF3), QColor(0x44, 0x44, 0x44)), QStringLiteral("Claro"),
                       TSkinNameEnumHelper::ToSkinTitle(TSkinNameEnum::White));
    FSkinName->addItem(SkinIcon(QColor(0x2B, 0x2B, 0x2B), QColor(0xE0, 0xE0, 0xE0)), QStringLiteral("Escuro"),
                       TSkinNameEnumHelper::ToSkinTitle(TSkinNameEnum::Dark));

    const auto label = [content](const QString& ACaption, QWidget* ABuddy) {
        return NewEditorCaption(ACaption, ABuddy, content);
    };
    // Captions take the even rows and editors the odd row below. User name and e-mail span the
    // three columns; the name fields share rows 4 and 5, one column each.
    grid->addWidget(label(QStringLiteral("Nome de usuário para acesso ao sistema"), FUsername), 0, 0, 1, 3);
    grid->addWidget(FUsername, 1, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Email"), FEmail), 2, 0, 1, 3);
    grid->addWidget(FEmail, 3, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Nome"), FFirstName), 4, 0);
    grid->addWidget(label(QStringLiteral("Sobrenome"), FLastName), 4, 1);
    grid->addWidget(label(QStringLiteral("Apelido"), FNickName), 4, 2);
    grid->addWidget(FFirstName, 5, 0);
    grid->addWidget(FLastName, 5, 1);
    grid->addWidget(FNickName, 5, 2);
    grid->addWidget(label(QStringLiteral("Tema da aplicação"), FSkinName), 6, 0, 1, 3);
    grid->addWidget(FSkinName, 7, 0);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    MainLayoutControlGroupRoot()->addLayout(grid);

    auto* avatarGroup = new QGroupBox(QStringLiteral("Foto/Avatar"), content);
    avatarGroup->setObjectName(QStringLiteral("grpAvatar"));
    auto* avatarLayout = new QVBoxLayout(avatarGroup);
    // Only an empty host with a minimum size; AfterConstruction creates the image frame inside it.
    FAvatarPanel = new QWidget(avatarGroup);
    FAvatarPanel->setObjectName(QStringLiteral("pnAvatar"));
    FAvatarPanel->setMinimumSize(200, 200);
    avatarLayout->addWidget(FAvatarPanel, 0, Qt::AlignLeft);
    MainLayoutControlGroupRoot()->addWidget(avatarGroup);
    MainLayoutControlGroupRoot()->addStretch(1);

    FPassword = ActionList()->AddAction(
        QStringLiteral("Senha"), [this] { acPasswordExecute(); }, QStringLiteral("acPassword"));
    FPassword->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    AddToolbarAction(FPassword);
    // The button exists only once the action is in the toolbar, so this lookup has to follow
    // AddToolbarAction.
    if (QWidget* button = ToolbarPanel()->widgetForAction(FPassword))
        button->setObjectName(QStringLiteral("btPassword"));
}

// Creates an editor that names its dataset field in a property. With a null ALayout the caller has
// to place it.
QLineEdit* TUserProfileMainForm::AddEdit(QWidget* AParent, const QString& AName, const QString& AField,
                                         const QString& ACaption, QLayout* ALayout)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setProperty("dataField", AField);
    edit->setAccessibleName(ACaption);
    if (ALayout)
        ALayout->addWidget(edit);
    return edit;
}

void TUserProfileMainForm::ConstructSteps()
{
    TBaseDataForm::ConstructSteps();
    // Needs the field definitions of the constructor, and comes before the binding so that the
    // links find an open dataset. Registering each link makes its editor part of the form's edits,
    // which ValidateEdits checks before a save.
    odsMaster()->CreateDataSet();
    for (TFieldLink* link : TFieldBinder::BindChildren(MainLayoutControl(), {}, odsMaster()))
        RegisterEdit(link);
    SetRequiredTextValidator(FFirstName, QStringLiteral("Necessário informar o nome."));
}

void TUserProfileMainForm::FormCreate()
{
    TBaseDataForm::FormCreate();
    LoadUserProfile(false);
    // Of the base form's operations only edit, save and cancel apply, since the window deals with
    // a single existing profile.
    FCanDoNew = false;
    FCanDoEdit = true;
    FCanDoDelete = false;
    FCanDoClone = false;
    FCanDoAttachment = false;
    FCanDoRefresh = false;
    FCanDoLast = false;
    FCanDoSearch = false;
    FCanDoSave = true;
    FCanDoCancel = true;
}

void TUserProfileMainForm::AfterConstruction()
{
    TBaseDataForm::AfterConstruction();
    FImageFrame = TBaseFrame::Create<TBaseLoadImageFrame>(FAvatarPanel, odsMaster(), QStringLiteral("Avatar"));
}

// Fetches in the background, then replaces the dataset's content. When the fetch throws, the
// success step is skipped and the dataset keeps what it had; the terminate step still runs and
// ends a save's lock.
void TUserProfileMainForm::LoadUserProfile(bool ASaving)
{
    QPointer<TUserProfileMainForm> self(this);
    // The closures share one holder: the worker fills it, the success step reads it and the
    // terminate step empties it. A unique_ptr captured directly would make the closures impossible
    // to copy.
    auto fetched = std::make_shared<std::unique_ptr<TUserProfileDto>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([fetched] { *fetched = TUserProfileController::GetUserProfile(); })
        ->SetOnSuccess([self, fetched, ASaving] {
            if (!self)
                return;
            TObjectDataSet* master = self->odsMaster();
            // A pending edit is dropped before the rows are. After a save this is the edit just
            // stored, whose values come back with the fetched profile.
            if (master->State() == dsEdit || master->State() == dsInsert)
                master->Cancel();
            master->EmptyDataSet();
            if (*fetched) {
                master->SetObject(fetched->get());
                // Merges the change log so that the freshly loaded values count as the unchanged
                // state; CanCloseForm relies on Modified() to tell the user's changes from the
                // load.
                master->NestedMergeChangeLog();
            }
            if (ASaving) {
                if (*fetched)
                    UserProfileGlobalData().SetData(fetched->get());
            } else if (!master->IsEmpty()) {
                // An empty result leaves the dataset without a row, and Edit on it would start a
                // new one.
                master->Edit();
                self->FocusFirstEditor();
            }
        })
        ->SetOnTerminate([self, fetched, ASaving](bool) {
            fetched->reset();
            // Ends the operation that SaveUserProfile began, whether the reload succeeded or
            // failed. A plain load began none, so it ends none.
            if (self && ASaving)
                self->EndOperation();
        })
        ->Execute();
}

// Does nothing while locked, without a loaded profile or with an invalid editor. Otherwise the DTO
// is taken from the dataset in the start step, before the worker runs, so the worker handles only
// the DTO and no widget or dataset.
void TUserProfileMainForm::SaveUserProfile()
{
    if (IsLocked() || odsMaster()->IsEmpty() || !ValidateEdits())
        return;
    QPointer<TUserProfileMainForm> self(this);
    auto profile = std::make_shared<std::unique_ptr<TUserProfileDto>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self, profile](bool& AContinue) {
            *profile = self ? self->odsMaster()->GetObjectAs<TUserProfileDto>() : nullptr;
            // A null DTO stops the task before BeginOperation; the update would otherwise
            // dereference it.
            AContinue = *profile != nullptr;
            if (AContinue)
                self->BeginOperation();
        })
        ->SetOnExecute([profile] { TUserProfileController::UpdateUserProfile(**profile); })
        ->SetOnSuccess([self] {
            // The lock holds until the profile has been read back (the reload ends it).
            if (self)
                self->LoadUserProfile(true);
        })
        ->SetOnTerminate([self, profile](bool ASuccess) {
            profile->reset();
            // Only a failure unlocks here. After a success the reload is already under way and
            // still needs the lock.
            if (self && !ASuccess)
                self->EndOperation();
        })
        ->Execute();
}

void TUserProfileMainForm::UpdateActionsState(TDataSetState AState)
{
    // The base class sets the actions first; the rules below then override its result, so the
    // order matters.
    TBaseDataForm::UpdateActionsState(AState);
    // Without a profile read from the server there is nothing to edit or to store, and its editors take no
    // keys: typing into an empty window would start a blank profile that Gravar stores over the real one.
    const bool read = !odsMaster()->IsEmpty() && AState != dsInsert;
    if (!read)
        for (QAction* action : {acEdit(), acSave()}) {
            action->setEnabled(false);
            action->setVisible(false);
        }
    for (QWidget* editor : std::initializer_list<QWidget*>{FFirstName, FLastName, FNickName, FSkinName})
        editor->setEnabled(read);
    // With a loaded profile, browsing gives read and password both true, while editing keeps read
    // true but turns password false and hides the button. An empty dataset that is browsing still
    // offers the password change.
    const bool password = AState != dsEdit && AState != dsInsert;
    FPassword->setEnabled(password);
    FPassword->setVisible(password);
}

bool TUserProfileMainForm::CanCloseForm()
{
    // Opened ready for editing: an edit without a change is no unsaved work (a value still in the focused
    // editor is a change).
    if (!IsLocked())
        TDialogs::Protect([this] { CommitFocusedEditor(); });
    // Checked after the commit above, so text typed but not yet posted to the field already
    // counts. With Modified() false the edit is cancelled and the base class finds no open edit;
    // with it true the edit stays for the base class to deal with.
    if (!IsLocked() && IsEditing() && !odsMaster()->Modified())
        odsMaster()->Cancel();
    return TBaseDataForm::CanCloseForm();
}

void TUserProfileMainForm::acEditExecute()
{
    // An empty dataset would start a new row: a blank profile that a save would store over the real one.
    if (odsMaster()->IsEmpty())
        return;
    odsMaster()->Edit();
    FocusFirstEditor();
}

void TUserProfileMainForm::acSaveExecute()
{
    TBaseDataForm::acSaveExecute();
    SaveUserProfile();
}

void TUserProfileMainForm::acCancelExecute()
{
    TBaseDataForm::acCancelExecute();
    odsMaster()->Cancel();
}

void TUserProfileMainForm::acPasswordExecute()
{
    int result = mrCancel;
    {
        // The inner block destroys the dialog, and the password editors with it, before the
        // message appears; the result is declared outside to outlive it.
        const std::unique_ptr<TUserProfilePasswordForm> dialog(TBaseForm::Create<TUserProfilePasswordForm>(this));
        result = dialog->ShowModal();
    }
    if (result == mrOk)
        ShowSnackbar(this, TDialogsKindEnum::Success, QStringLiteral("Senha alterada com sucesso!"));
}
