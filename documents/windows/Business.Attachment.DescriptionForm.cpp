/*
 * Asks the user for an optional description of a file in a modal dialog and returns it trimmed.
 * The constructor builds the memo, the counter and two buttons, whose actions end the dialog with
 * mrOk or mrCancel. Each edit goes through TextChanged, which cuts the text to MaxLength and
 * refreshes the counter, so GetAttachmentDesc can read the memo after ShowModal without measuring
 * it again.
 */
#include "Business.Attachment.DescriptionForm.h"

#include "Zo.Components.Functions.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TAttachmentDescriptionForm::TAttachmentDescriptionForm(QWidget* AOwner, const QString& AFileName)
    : TBaseLayoutForm(AOwner)
{
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    setWindowTitle(QString::fromUtf8("Descrição do anexo"));
    resize(500, 252);
    auto* content = new QWidget(MainLayoutControl());
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(
        new QLabel(QString::fromUtf8("Se desejar, informe abaixo uma descrição complementar para o anexo."), content));
    FMemoCaption = new QLabel(QStringLiteral("Nome do arquivo: %1").arg(QFileInfo(AFileName).fileName()), content);
    // QLabel guesses the format by default; plain text keeps a file name that holds markup, such
    // as "<b>x</b>.txt", literal.
    FMemoCaption->setTextFormat(Qt::PlainText);
    FMemo = new QPlainTextEdit(content);
    FMemo->setObjectName(QStringLiteral("ctDescription"));
    // Tab moves on to the buttons instead of being typed into the description.
    FMemo->setTabChangesFocus(true);
    FMemoCaption->setBuddy(FMemo);
    layout->addWidget(FMemoCaption);
    layout->addWidget(FMemo, 1);
    FCounter = new QLabel(QStringLiteral("0/%1").arg(MaxLength), content);
    FCounter->setObjectName(QStringLiteral("lbCounter"));
    FCounter->setAlignment(Qt::AlignRight);
    layout->addWidget(FCounter);
    MainLayoutControlGroupRoot()->addWidget(content, 1);

    auto* footer = new QWidget(MainLayoutControl());
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->addStretch();
    FOk = ActionList()->AddAction(
        QStringLiteral("Ok"), [this] { SetModalResult(mrOk); }, QStringLiteral("acOk"));
    FCancel = ActionList()->AddAction(
        QStringLiteral("Cancelar"), [this] { SetModalResult(mrCancel); }, QStringLiteral("acCancel"));
    auto* ok = new QPushButton(footer);
    ok->setDefault(true);
    auto* cancel = new QPushButton(footer);
    TComponentFunctions::BindButtonToAction(ok, FOk);
    TComponentFunctions::BindButtonToAction(cancel, FCancel);
    footerLayout->addWidget(ok);
    footerLayout->addWidget(cancel);
    MainLayoutControlGroupRoot()->addWidget(footer);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
}

void TAttachmentDescriptionForm::TextChanged()
{
    QString text = FMemo->toPlainText();
    if (text.size() > MaxLength) {
        // The memo holds at most MaxLength characters.
        text.truncate(MaxLength);
        // setPlainText would emit textChanged and run this method again. It also puts the cursor
        // at the start, hence the move to the end below. Pasting 300 characters into an empty memo
        // leaves 255 and the counter at "255/255".
        const QSignalBlocker blocker(FMemo);
        FMemo->setPlainText(text);
        QTextCursor cursor = FMemo->textCursor();
        cursor.movePosition(QTextCursor::End);
        FMemo->setTextCursor(cursor);
    }
    FCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(MaxLength));
}

void TAttachmentDescriptionForm::showEvent(QShowEvent* AEvent)
{
    TBaseLayoutForm::showEvent(AEvent);
    FMemo->setFocus();
}

bool TAttachmentDescriptionForm::GetAttachmentDesc(const QString& AFileName, QString& ADescription)
{
    ADescription.clear();
    // Created without an owner, so the unique_ptr alone deletes the form on both return paths.
    std::unique_ptr<TAttachmentDescriptionForm> form(TBaseForm::Create<TAttachmentDescriptionForm>(nullptr, AFileName));
    if (form->ShowModal() != mrOk)
        return false;
    // Confirming a blank memo gives true with an empty description; only the result tells that
    // from a cancel.
    ADescription = form->Memo()->toPlainText().trimmed();
    return true;
}
