/*
 * Searches resource summaries through a custom fetch in place of the full records. The constructor
 * declares the fields, FormCreate adjusts the grid for pictures, and CustomSearch returns the
 * function that fetches the rows.
 */
#include "Business.JobResource.SearchForm.h"

#include "Business.JobResource.Consts.h"
#include "Controller.JobResource.h"
#include "Base.GridDelegates.h"
#include "MasterData.Editors.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.ResourceUtils.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

TJobResourceSearchForm::TJobResourceSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Pesquisa de recursos de trabalho"));
    odsRecords()->SetObjectClass(QStringLiteral("TJobResourceSummaryDto"));
    AddGridField(QStringLiteral("Picture"), ftBlob, 0, QStringLiteral("Imagem"));
    AddGridField(QStringLiteral("Name"), ftString, 50, QStringLiteral("Recurso"));
    AddGridField(QStringLiteral("MainJobTypeName"), ftString, 50, QString::fromUtf8("Tipo de serviço principal"));
    // Added as a plain dataset field and not through AddGridField, so the main job type's id is
    // available beside its name.
    AddLabelledField(odsRecords(), QStringLiteral("MainJobTypeId"), ftInteger, 0,
                     QString::fromUtf8("Id do tipo de serviço principal"));
}

void TJobResourceSearchForm::FormCreate()
{
    TMainDtoSearchRecordBaseForm::FormCreate();
    // The column is looked up by field name, so reordering the AddGridField calls does not
    // misplace the picture delegate.
    const int picture = GridModel()->ColumnOfField(QStringLiteral("Picture"));
    grdRecords()->setItemDelegateForColumn(picture, new TPictureDelegate(44, this));
    grdRecords()->verticalHeader()->setDefaultSectionSize(48);
    grdRecords()->setColumnWidth(picture, 64);
}

TMainDtoSearchRecordBaseForm::TCustomSearchFunc TJobResourceSearchForm::CustomSearch()
{
    // The check box is read now and captured by value, so the returned function touches no widget
    // when it runs.
    const bool selectInactive = ctSelectInactiveRecords()->isChecked();
    return [selectInactive]() -> std::unique_ptr<TObjectListBase> {
        std::unique_ptr<TObjectList<TJobResourceSummaryDto>> list =
            TJobResourceController::SelectAllSummary(selectInactive);
        // Read once per search; QByteArray shares its data implicitly, so the rows without a
        // picture do not each hold a copy.
        const QByteArray empty = TResourceUtils::ReadResource(TJobResourceConsts::EmptyJobResourceImageResourceName());
        for (qsizetype i = 0; i < list->Count(); ++i)
            if (list->Items(i)->FPicture.isEmpty())
                list->Items(i)->FPicture = empty;
        return list;
    };
}
