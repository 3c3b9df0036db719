/*
 * Runs a small modal dialog that asks for one line of text and hands it back to the caller. The
 * static entry creates the dialog, shows it and reads the edit only after the dialog closed with
 * mrOk. The constructor registers the blank-title check, and the OK action leads to the handler
 * that sets the modal result once that check has passed.
 */
#include "Business.ProdOrd.ExportOperationMask.DialogForm.h"

#include "Base.FormVocabulary.h"
#include "Zo.Widgets.Types.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

TProdOrdExportOperationMaskDialogForm::TProdOrdExportOperationMaskDialogForm(const QString& AItemDescription,
                                                                             QWidget* AOwner)
    : TBaseDialogForm(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdExportOperationMaskDialogForm"));
    setWindowTitle(QString::fromUtf8("Exportar operações como máscara"));
    // A vertical layout that the content area already has is reused, because a Qt widget does not
    // take a second layout while it has one.
    auto* layout = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    if (!layout)
        layout = new QVBoxLayout(LayoutGroupContent());

    FHeader = new QLabel(LayoutGroupContent());
    FHeader->setObjectName(QStringLiteral("lblHeader"));
    // The header includes the item's description. As plain text, a description such as "<b>10</b>"
    // appears as typed; QLabel's automatic detection could read it as markup.
    FHeader->setTextFormat(Qt::PlainText);
    FHeader->setWordWrap(true);
    FHeader->setText(QString::fromUtf8("As operações do item \"") + AItemDescription
                     + QString::fromUtf8("\" serão exportadas como uma nova máscara e elas estarão disponíveis "
                                         "como um modelo para serem utilizadas posteriormente em outras ordens "
                                         "de produção."));
    layout->addWidget(FHeader);

    auto* ask = new QLabel(
        QString::fromUtf8("Por favor, informe abaixo um título para a máscara de operações que será criada:"),
        LayoutGroupContent());
    ask->setWordWrap(true);
    layout->addWidget(ask);

    FTitle = new QLineEdit(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    FTitle->setPlaceholderText(QStringLiteral("Ex.: Moldes injetáveis, Usinagem pesada, etc."));
    // The limit counts the text as typed, so leading and trailing spaces use up part of the 50
    // characters.
    FTitle->setMaxLength(50);
    AddCaptionedEditor(layout, QString::fromUtf8("Título da nova máscara"), FTitle, LayoutGroupContent());
    layout->addStretch();

    RegisterEdit(FTitle, [this]() -> QString {
        if (FTitle->text().trimmed().isEmpty())
            return QString::fromUtf8("Necessário informar um título para a nova máscara de operações.");
        return {};
    });
    // The error follows the text once it was shown; the focus may leave the edit.
    connect(FTitle, &QLineEdit::textEdited, this, [this] {
        if (ValidationErrorsShown())
            ValidateEdits();
    });
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
    resize(520, 230);
}

void TProdOrdExportOperationMaskDialogForm::acOkExecute()
{
    // Returning without a modal result keeps the dialog open, with the focus back where the title
    // can be corrected.
    if (!ValidateEdits()) {
        ShowValidationErrors();
        FTitle->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

bool TProdOrdExportOperationMaskDialogForm::GetOperationMaskTitle(const QString& AItemDescription, QString& ATitle)
{
    // Emptied before the dialog runs, so a cancel leaves the caller with no title from an earlier
    // call.
    ATitle.clear();
    std::unique_ptr<TProdOrdExportOperationMaskDialogForm> dialog(
        TBaseForm::Create<TProdOrdExportOperationMaskDialogForm>(AItemDescription));
    if (dialog->ShowModal() != mrOk)
        return false;
    ATitle = dialog->edtTitle()->text();
    return !ATitle.trimmed().isEmpty();
}
