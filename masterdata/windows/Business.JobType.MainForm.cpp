/*
 * Lays out the job type editor in the constructor, over fields it has just declared on the master
 * dataset, and leaves validation to FormCreate.
 */
#include "Business.JobType.MainForm.h"

#include "Base.FormVocabulary.h"
#include "MasterData.Windows.Helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TJobTypeMainForm::TJobTypeMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Tipo de serviço"));
    resize(600, 300);
    odsMaster()->SetObjectClass(QStringLiteral("TJobTypeDto"));
    // The editors below find their data by these field names, so a rename has to be made in both
    // places.
    odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 50);
    odsMaster()->AddFieldDef(QStringLiteral("UsesBatchTransfer"), ftBoolean);

    // The unchecked cast relies on the base form giving the group a QVBoxLayout.
    auto* content = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    FName = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), content, QStringLiteral("Nome"),
                                            QStringLiteral("Name"), QStringLiteral("ctName"));
    FUsesBatchTransfer = TMasterDataWindows::AddCheckBox(
        LayoutGroupContent(), content, QString::fromUtf8("Utiliza transferência de lote por padrão"),
        QStringLiteral("UsesBatchTransfer"), QStringLiteral("ctUsesBatchTransfer"),
        QString::fromUtf8("Quando essa opção estiver marcada, ao criar uma operação com este tipo de serviço, o "
                          "sistema irá marcar automaticamente o atributo 'Transferência de lote' da operação."));
    // Takes up the spare height, so the two editors stay together at the top.
    content->addStretch();
}

void TJobTypeMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    // Attached after the base FormCreate, to the editor the constructor already made.
    SetRequiredTextValidator(FName, QString::fromUtf8("O nome da categoria de trabalho precisa ser preenchido!"));
}
