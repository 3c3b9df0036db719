/*
 * Builds the editor of downtime reasons in two stages. The constructor declares the master fields
 * and then creates editors tied to them by field name; FormCreate, run later, switches printing on
 * and attaches the title check.
 */
#include "Business.JobDowntime.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobDowntime.ReportModule.h"
#include "MasterData.Windows.Helpers.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TJobDowntimeMainForm::TJobDowntimeMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Motivos de parada"));
    resize(640, 420);
    odsMaster()->SetObjectClass(QStringLiteral("TJobDowntimeDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Title"), ftString, 100);
    odsMaster()->AddFieldDef(QStringLiteral("Description"), ftString, 500);

    // The cast is unchecked, so it relies on the base form giving this group a QVBoxLayout.
    auto* content = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    FTitle = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), content, QString::fromUtf8("Título"),
                                             QStringLiteral("Title"), QStringLiteral("ctTitle"));
    FDescription = TMasterDataWindows::AddMemo(LayoutGroupContent(), content, QString::fromUtf8("Descrição"),
                                               QStringLiteral("Description"), QStringLiteral("ctDescription"));
    FPrintList = AddPrintListAction(TJobDowntimeReportModule::StaticClassName(),
                                    TMasterDataWindows::ActiveRecordsList<TJobDowntimeDto>(false));
}

void TJobDowntimeMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    // Assigned after the base FormCreate, so this value stands whatever the base step sets.
    FCanDoPrint = true;
    SetRequiredTextValidator(FTitle, QString::fromUtf8("O título do motivo de parada precisa ser preenchido!"));
}
