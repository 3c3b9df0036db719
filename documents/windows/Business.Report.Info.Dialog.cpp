/*
 * Lets the user change the title and description of a report template in a modal window. Edit
 * fills both fields, runs the window and reads them back after mrOk. The OK action leads to
 * Confirm, which sets that result.
 */
#include "Business.Report.Info.Dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

TReportInfoDialog::TReportInfoDialog(QWidget* AOwner) : TBaseDialogForm(AOwner)
{
    // Qt draws a child widget inside its parent unless it carries a window flag, so an owned
    // dialog needs these to be a window of its own.
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    setWindowTitle(QString::fromUtf8("Alteração do título do relatório"));
    resize(450, 260);
    auto* layout = new QFormLayout(LayoutGroupContent());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    FTitle = new QLineEdit(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("edTitle"));
    FDescription = new QPlainTextEdit(LayoutGroupContent());
    FDescription->setObjectName(QStringLiteral("edDescription"));
    // Tab leaves the description for the next control instead of typing a tab character into it.
    FDescription->setTabChangesFocus(true);
    auto* titleLabel = new QLabel(QString::fromUtf8("Título"), LayoutGroupContent());
    titleLabel->setBuddy(FTitle);
    auto* descriptionLabel = new QLabel(QString::fromUtf8("Descrição"), LayoutGroupContent());
    descriptionLabel->setBuddy(FDescription);
    layout->addRow(titleLabel, FTitle);
    layout->addRow(descriptionLabel, FDescription);
    ActionList()->Connect(acOk(), [this] { Confirm(); });
}

void TReportInfoDialog::Confirm()
{
    // A blank title is no title: OK does nothing then.
    if (FTitle->text().trimmed().isEmpty()) {
        FTitle->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

bool TReportInfoDialog::Edit(QString& ATitle, QString& ADescription)
{
    std::unique_ptr<TReportInfoDialog> dialog(TBaseForm::Create<TReportInfoDialog>());
    dialog->FTitle->setText(ATitle);
    dialog->FDescription->setPlainText(ADescription);
    if (dialog->ShowModal() != mrOk)
        return false;
    // Confirm trims only for its test, so the fields still hold the text as typed: "  Vendas " is
    // cut to "Vendas" here.
    ATitle = dialog->FTitle->text().trimmed();
    ADescription = dialog->FDescription->toPlainText().trimmed();
    return true;
}
