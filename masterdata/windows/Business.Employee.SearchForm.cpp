#include "Business.Employee.SearchForm.h"

#include "Business.Employee.Dto.h"
#include "Business.User.Consts.h"
#include "Controller.MainDto.h"
#include "Base.GridDelegates.h"
#include "MasterData.Editors.h"
#include "Zo.Querying.Impl.h"
#include "Zo.ResourceUtils.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

TEmployeeSearchForm::TEmployeeSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Pesquisa de colaboradores"));
    resize(900, 560);
    odsRecords()->SetObjectClass(QStringLiteral("TEmployeeDto"));
    // AddGridField() adds fields meant for the grid, whereas the AddFieldDef() calls further down
    // add fields to the data set alone, without asking for a column.
    AddGridField(QStringLiteral("Avatar"), ftBlob, 0, QStringLiteral("Foto"));
    AddGridField(QStringLiteral("Username"), ftString, 255, QString::fromUtf8("Nome de usuário"));
    AddGridField(QStringLiteral("FullName"), ftString, 500, QStringLiteral("Nome completo"));
    AddGridField(QStringLiteral("NickName"), ftString, 100, QStringLiteral("Apelido"));
    AddGridField(QStringLiteral("ExecutesTimeSheet"), ftBoolean, 0, QString::fromUtf8("Colaborador da produção"));
    odsRecords()->AddFieldDef(QStringLiteral("Email"), ftString, 100);
    TFieldDef firstName;
    firstName.Name = QStringLiteral("FirstName");
    firstName.Size = 100;
    firstName.DisplayLabel = QStringLiteral("Nome");
    odsRecords()->AddFieldDef(firstName);
    // The copy takes over the size of 100 and the type, so only the name and the label are
    // replaced.
    TFieldDef lastName = firstName;
    lastName.Name = QStringLiteral("LastName");
    lastName.DisplayLabel = QStringLiteral("Sobrenome");
    odsRecords()->AddFieldDef(lastName);
    TFieldDef managesTimeSheet;
    managesTimeSheet.Name = QStringLiteral("ManagesTimeSheet");
    managesTimeSheet.DataType = ftBoolean;
    managesTimeSheet.DisplayLabel = QString::fromUtf8("Gerencia apontamento de horas");
    odsRecords()->AddFieldDef(managesTimeSheet);
}

void TEmployeeSearchForm::FormCreate()
{
    TMainDtoSearchRecordBaseForm::FormCreate();
    // A negative index means that the grid has no such column; the delegate and the row height are
    // then left alone.
    const int avatar = GridModel()->ColumnOfField(QStringLiteral("Avatar"));
    if (avatar >= 0) {
        // A Qt view does not take ownership of its delegate, so the grid is passed as its parent
        // and deletes it.
        grdRecords()->setItemDelegateForColumn(avatar, new TPictureDelegate(48, grdRecords()));
        // Rows of 52 leave 4 more than the 48 given to the picture delegate.
        grdRecords()->verticalHeader()->setDefaultSectionSize(52);
    }
}

TMainDtoSearchRecordBaseForm::TCustomSearchFunc TEmployeeSearchForm::CustomSearch()
{
    // The generic list, and the empty-user picture put into every employee without a photo.
    const bool withInactive = ctSelectInactiveRecords()->isChecked();
    // The check box and the picture are read now, and the returned function captures the values by
    // copy without the form. It can therefore run later or on another thread without touching a
    // widget.
    const QByteArray emptyPicture = TResourceUtils::ReadResource(TUserConsts::EmptyUserImageResourceName());
    return [withInactive, emptyPicture]() -> std::unique_ptr<TObjectListBase> {
        // The query stays null when inactive employees are wanted, so no filter is passed;
        // otherwise it asks for Inactive = false.
        std::shared_ptr<IQuerying> query;
        if (!withInactive) {
            query = TQuerying::New();
            query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
        }
        std::unique_ptr<TObjectList<TEmployeeDto>> list = TMainDtoController::SelectAll<TEmployeeDto>(query);
        // The picture goes only into the objects just loaded; nothing here sends it back to the
        // server.
        for (qsizetype i = 0; i < list->Count(); ++i)
            if (list->Items(i)->FAvatar.isEmpty())
                list->Items(i)->FAvatar = emptyPicture;
        // Ownership moves to the caller through the base-class pointer named in the lambda's
        // return type.
        return list;
    };
}
