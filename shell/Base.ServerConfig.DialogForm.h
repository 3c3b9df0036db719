#pragma once

#include "Base.DialogForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The server-connection dialog: edits the configuration file (protocol, server, port), tests a server
// by its health record, and applies a change only by ending the program (the configuration is read once,
// at start-up). OK tests, then saves and ends; "Resetar" deletes the file and ends; Cancel writes nothing.
//
// The server is a host name or an IP address only (no scheme, user, port or path) and the port 1..65535.
// The health request goes to "<protocol>://<server>:<port>/healthcheck" without the tenant and without
// the bearer token, through the request hooks; its ProductName must name this product. Without a
// configuration file the dialog shows HTTPS on port 443.
class TBaseServerConfigDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TBaseServerConfigDialogForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseServerConfigDialogForm"); }

    QLineEdit* edRestServer() const { return FRestServer; }
    QComboBox* edRestProtocol() const { return FRestProtocol; }
    QSpinBox* edRestPort() const { return FRestPort; }
    QAction* acTest() const { return FTest; }
    QAction* acReset() const { return FReset; }
    QPushButton* btTest() const { return FTestButton; }
    QPushButton* btReset() const { return FResetButton; }

    // Validates, then tests the server on a background task under the wait overlay; after a successful
    // test runs AOnAccept when given, else tells the user that the connection works.
    void AcceptConfigs(const std::function<void()>& AOnAccept = {});

protected:
    void FormCreate() override;

private:
    void acTestExecute();
    void acOkExecute();
    void acResetExecute();
    void LoadConfigs();
    void SaveConfigs();
    void ValidateConfigs();
    void CloseApplication();

    QLineEdit* FRestServer = nullptr;
    QComboBox* FRestProtocol = nullptr;
    QSpinBox* FRestPort = nullptr;
    QAction* FTest = nullptr;
    QAction* FReset = nullptr;
    QPushButton* FTestButton = nullptr;
    QPushButton* FResetButton = nullptr;
};
