/*
 * Edits the address, protocol and port of the application server and stores them only after that
 * server has answered. LoadConfigs fills the editors from the configuration file. Test and OK both
 * go through AcceptConfigs, which validates the input, asks the server's health endpoint in a
 * TAsync chain and, on success, either runs a callback or reports that the connection works. OK
 * passes a callback that saves the file and ends the application, since new settings count only
 * after a restart. Reset skips the check, deletes the file and ends the application too.
 */
#include "Base.ServerConfig.DialogForm.h"

#include "Business.Healthcheck.Dto.h"
#include "Frontend.Application.h"
#include "Frontend.Config.h"
#include "Frontend.Consts.h"
#include "Frontend.PrivateFile.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Json.Utils.h"
#include "Zo.Rest.Consts.h"
#include "Zo.RestClient.Functions.h"
#include "Zo.RestClient.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rethrows the stored exception, which is the way to get at its real type from an exception_ptr.
// Whatever does not derive from Exception is reported under the plain name "Exception".
QString ClassNameOf(const std::exception_ptr& AException)
{
    try {
        std::rethrow_exception(AException);
    } catch (const Exception& e) {
        return e.ClassName();
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

// An IPv6 address in brackets, or a dotted name whose last label is a number (no top-level domain is):
// every spelling of an IPv4 address.
bool IsIpAddress(const QString& AServer)
{
    if (AServer.startsWith(QLatin1Char('[')))
        return true;
    const QString last = AServer.section(QLatin1Char('.'), -1);
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar AChar) { return AChar.isDigit(); });
}

QLabel* NewText(const QString& AText, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    label->setWordWrap(true);
    // Plain text keeps QLabel from guessing whether the string is rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TBaseServerConfigDialogForm::TBaseServerConfigDialogForm(QWidget* AOwner) : TBaseDialogForm(AOwner)
{
    setObjectName(QStringLiteral("BaseServerConfigDialogForm"));
    setWindowTitle(QStringLiteral("Configurações de conexão com servidor"));
    resize(427, 359);

    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    content->addWidget(NewText(
        QStringLiteral("As configuraçoes abaixo determinam a qual servidor de aplicações você irá se conectar."),
        LayoutGroupContent()));
    content->addWidget(
        NewText(QStringLiteral("Essas configurações são úteis caso você utilize um servidor de aplicações "
                               "dedicado, ou seja, o servidor de aplicações está alocado em uma "
                               "infra-estrutura de seu próprio domínio ou gerenciamento."),
                LayoutGroupContent()));
    content->addWidget(
        NewText(QStringLiteral("Caso não tenha certeza do uso dessas configurações, recomenda-se que altere-as para as "
                               "configurações padrões através da opção \"Resetar\" localizada no canto inferior "
                               "esquerdo deste diálogo."),
                LayoutGroupContent()));

    // The editors on the left, the test button as tall as they are on the right, the group centred.
    auto* editors = new QWidget(LayoutGroupContent());
    editors->setObjectName(QStringLiteral("LayoutGroupEditors"));
    auto* grid = new QGridLayout(editors);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    FRestServer = new QLineEdit(editors);
    FRestServer->setObjectName(QStringLiteral("edRestServer"));
    // The tenant becomes the first label of the host name, so only a name can work, never an IP address.
    FRestServer->setPlaceholderText(QStringLiteral("servidor.empresa.com.br"));
    // 253 characters is the longest host name DNS allows in text form.
    FRestServer->setMaxLength(253);
    FRestProtocol = new QComboBox(editors);
    FRestProtocol->setObjectName(QStringLiteral("edRestProtocol"));
    // The item index is the protocol's ordinal.
    FRestProtocol->addItem(QStringLiteral("Http"), QVariant::fromValue(THttpProtocolEnum::Http));
    FRestProtocol->addItem(QStringLiteral("Https"), QVariant::fromValue(THttpProtocolEnum::Https));
    FRestPort = new QSpinBox(editors);
    FRestPort->setObjectName(QStringLiteral("edRestPort"));
    FRestPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // 0 is allowed in the editor so that it can stand for a port not given; ValidateConfigs
    // refuses it.
    FRestPort->setRange(0, 65535);
    auto* serverLabel = new QLabel(QStringLiteral("Endereço"), editors);
    serverLabel->setBuddy(FRestServer);
    auto* protocolLabel = new QLabel(QStringLiteral("Protocolo"), editors);
    protocolLabel->setBuddy(FRestProtocol);
    auto* portLabel = new QLabel(QStringLiteral("Porta"), editors);
    portLabel->setBuddy(FRestPort);
    grid->addWidget(serverLabel, 0, 0, 1, 2);
    grid->addWidget(FRestServer, 1, 0, 1, 2);
    grid->addWidget(protocolLabel, 2, 0);
    grid->addWidget(portLabel, 2, 1);
    grid->addWidget(FRestProtocol, 3, 0);
    grid->addWidget(FRestPort, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    editors->setMinimumWidth(240);

    FTest = ActionList()->AddAction(
        QStringLiteral("Testar"), [this] { acTestExecute(); }, QStringLiteral("acTest"));
    FTestButton = new QPushButton(LayoutGroupContent());
    FTestButton->setObjectName(QStringLiteral("btTest"));
    FTestButton->setMinimumWidth(75);
    FTestButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    TComponentFunctions::BindButtonToAction(FTestButton, FTest);

    auto* group = new QHBoxLayout();
    group->setSpacing(8);
    group->addStretch(1);
    group->addWidget(editors);
    group->addWidget(FTestButton);
    group->addStretch(1);
    content->addLayout(group);
    content->addStretch(1);

    FReset = ActionList()->AddAction(
        QStringLiteral("Resetar"), [this] { acResetExecute(); }, QStringLiteral("acReset"));
    FResetButton = new QPushButton(LayoutGroupFooter());
    FResetButton->setObjectName(QStringLiteral("btReset"));
    FResetButton->setFixedSize(75, 25);
    TComponentFunctions::BindButtonToAction(FResetButton, FReset);
    // Position 0 puts the button ahead of what the footer already holds. With another kind of
    // layout the button would stay a child of the footer without being placed by it.
    if (auto* footer = qobject_cast<QHBoxLayout*>(LayoutGroupFooter()->layout()))
        footer->insertWidget(0, FResetButton);
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });

    // Each call places the second widget right after the first, so the calls must stay in this
    // order to form one chain: Reset, OK, Cancel, then the editors from top to bottom, and the
    // test button last.
    setTabOrder(FResetButton, btOk());
    setTabOrder(btOk(), btCancel());
    setTabOrder(btCancel(), FRestServer);
    setTabOrder(FRestServer, FRestProtocol);
    setTabOrder(FRestProtocol, FRestPort);
    setTabOrder(FRestPort, FTestButton);
}

void TBaseServerConfigDialogForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    // An unreadable file is reported, and the dialog still opens.
    TDialogs::Protect([this] { LoadConfigs(); });
}

void TBaseServerConfigDialogForm::LoadConfigs()
{
    // Without a file: the secure defaults, HTTPS on its port.
    FRestProtocol->setCurrentIndex(static_cast<int>(THttpProtocolEnum::Https));
    FRestServer->clear();
    FRestPort->setValue(TRestClientFunctions::DefaultPort(THttpProtocolEnum::Https));
    const QString fileName = TAppUtils::ConfigFile();
    // With no file, the defaults set above are what the dialog shows.
    if (!QFile::exists(fileName))
        return;
    // These values stand in the editors if the load below throws: Http, an empty server and port
    // 0. ValidateConfigs refuses them, so a file that could not be read cannot be accepted by just
    // pressing OK.
    FRestProtocol->setCurrentIndex(static_cast<int>(THttpProtocolEnum::Http));
    FRestPort->setValue(0);
    TFrontendConfig config;
    TJsonUtils::LoadObjectFromFile(config, fileName);
    FRestProtocol->setCurrentIndex(static_cast<int>(config.RestProtocol()));
    FRestServer->setText(config.RestServer());
    FRestPort->setValue(config.RestPort());
}

// Throws at the first rule that fails, so the user gets one message at a time, from the address to
// the port and the protocol. The general check of the name comes before the IP check, which gives
// its own reason for the refusal. The text is trimmed here just as in AcceptConfigs and
// SaveConfigs, so the value checked is the value used.
void TBaseServerConfigDialogForm::ValidateConfigs()
{
    const QString server = FRestServer->text().trimmed();
    if (server.isEmpty())
        throw EDialogException(QStringLiteral("Necessário informar o endereço do servidor!"));
    if (!TRestClientFunctions::IsValidServer(server))
        throw EDialogException(QStringLiteral("Endereço do servidor inválido! Informe apenas o nome do servidor, sem "
                                              "protocolo, porta ou caminho."));
    if (IsIpAddress(server))
        throw EDialogException(
            QStringLiteral("Endereço do servidor inválido! Um endereço IP não pode ser usado: o acesso à empresa "
                           "é feito pelo nome do servidor (por exemplo, servidor.empresa.com.br)."));
    // The spin box already keeps the value within 0 to 65535, so in practice this catches the 0 of
    // a port not given.
    if (FRestPort->value() <= 0 || FRestPort->value() > 65535)
        throw EDialogException(QStringLiteral("Necessário informar a porta do servidor!"));
    // QComboBox reports -1 when no item is selected, which is also what it ends up with if
    // LoadConfigs sets an index that has no item.
    if (FRestProtocol->currentIndex() < 0)
        throw EDialogException(QStringLiteral("Necessário informar o protocolo de conexão com o servidor!"));
}

// Checks the input and the server, then calls AOnAccept; an empty function means a mere test,
// which ends with a message. The call returns once the chain is started, so whatever depends on
// the outcome belongs in the callback and not after the call.
void TBaseServerConfigDialogForm::AcceptConfigs(const std::function<void()>& AOnAccept)
{
    // An invalid input throws here, before the form is locked or a request is made.
    ValidateConfigs();
    // The URL and the product name are worked out before the chain starts and captured by value,
    // so the execute step reads no editor.
    const QString baseUrl =
        TRestClientFunctions::FormatBaseUrl(static_cast<THttpProtocolEnum>(FRestProtocol->currentIndex()),
                                            FRestServer->text().trimmed(), FRestPort->value());
    const QString productName = TAppUtils::ProductName();
    QPointer<TBaseServerConfigDialogForm> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self](bool&) { self->LockWaitForm({}, {}); })
        ->SetOnExecute([baseUrl, productName] {
            THttpRequest request = TRestClient::New();
            // A server under test is not yet trusted with the session's token.
            const THttpResponse response = request.RemoveHeader(TRestConsts::AuthorizationHeaderKey())
                                               .BaseURL(baseUrl)
                                               .Timeout(30000)
                                               .Resource(QStringLiteral("/healthcheck"))
                                               .Get();
            THealthcheckDto health;
            // An answer alone is not enough: the content must load as a health report and name the
            // same product as this application. Some other web service that happens to answer on
            // this path is refused, and the exception takes the same route as a failed connection.
            if (!health.TryLoadFromString(response.Content()) || !SameTextTrim(health.FProductName, productName))
                throw ENotSupportedException(QStringLiteral("Endpoint \"%1\" not supported!").arg(baseUrl));
        })
        ->SetOnExceptionHandle([](const std::exception_ptr& AException) {
            // Every failure of the request gets the same heading; the details tell the cases apart
            // as "class name: description".
            TDialogs::NewError()
                ->SetContent(QStringLiteral("Erro ao estabelecer conexão com o servidor informado!"))
                .AddDetails(QStringLiteral("%1: %2").arg(ClassNameOf(AException), DescribeException(AException)))
                .ShowModal();
        })
        ->SetOnTerminate([self, AOnAccept](bool ASuccess) {
            // Unlocked first, whatever the outcome, because what follows may open a message box or
            // close this form.
            self->UnlockWaitForm();
            // The exception handler above reports failures, so nothing more is shown here.
            if (!ASuccess)
                return;
            if (AOnAccept)
                AOnAccept();
            else
                TDialogs::NewInfo()->SetContent(QStringLiteral("Conexão realizada com sucesso!")).ShowModal();
        })
        ->Execute();
}

void TBaseServerConfigDialogForm::acTestExecute() { AcceptConfigs(); }

void TBaseServerConfigDialogForm::acOkExecute()
{
    // Nothing is written until the server has passed the check. Saving comes before closing, so if
    // SaveConfigs throws, the application is not told to end.
    AcceptConfigs([this] {
        SaveConfigs();
        CloseApplication();
    });
}

void TBaseServerConfigDialogForm::acResetExecute()
{
    const QString fileName = TAppUtils::ConfigFile();
    // A file that does not exist counts as already reset. If the deletion fails, the exception
    // leaves the application running with its file in place.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw EFCreateError(QStringLiteral("Cannot delete file \"%1\".").arg(fileName));
    // With the file gone, LoadConfigs shows its HTTPS defaults the next time the dialog opens.
    CloseApplication();
}

void TBaseServerConfigDialogForm::SaveConfigs()
{
    // Starts from a fresh configuration and copies values in one by one. A new setting that this
    // dialog does not show must be carried over below like the certificates file, or saving here
    // drops it.
    TFrontendConfig config;
    // What the dialog does not show (the upgrade certificates) stays as the file has it.
    if (const QString fileName = TAppUtils::ConfigFile(); QFile::exists(fileName)) {
        try {
            // Loaded into a separate object, so a load that fails halfway leaves nothing behind in
            // the configuration to be saved.
            TFrontendConfig stored;
            stored.LoadFromFile(fileName);
            config.SetUpgradeCertificatesFile(stored.UpgradeCertificatesFile());
        } catch (...) {
            // An unreadable file is replaced by what the dialog shows.
        }
    }
    // The combo index is cast straight to the enum, which holds only while the items are added in
    // the order of its values. AcceptConfigs has already ruled out an index of -1.
    config.SetRestProtocol(static_cast<THttpProtocolEnum>(FRestProtocol->currentIndex()));
    config.SetRestServer(FRestServer->text().trimmed());
    config.SetRestPort(FRestPort->value());
    TPrivateFile::Save(TAppUtils::ConfigFile(), TJsonUtils::SaveObjectToUtf8(&config));
}

void TBaseServerConfigDialogForm::CloseApplication()
{
    // The message is modal, so the user has read and closed it before the termination is
    // requested.
    TDialogs::NewInfo()
        ->SetContent(QStringLiteral("Para que as alterações sejam aplicadas é necessário reiniciar a aplicação.\r\n\r\n"
                                    "A aplicação será encerrada agora."))
        .ShowModal();
    TFrontendApplication::RequestTerminate();
    // mrAbort tells the caller of the dialog that it ended because the application is closing,
    // apart from the mrOk used for a normal acceptance.
    SetModalResult(mrAbort);
    close();
}
