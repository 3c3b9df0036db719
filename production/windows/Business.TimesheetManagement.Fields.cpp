/*
 * Builds the column set of a timesheet dataset from one static table, then hooks display text onto
 * three of its fields. The work runs in a fixed order: fields first, then the dataset itself, then
 * the hooks, which look fields up by name. The hooks change only what is shown; the rows keep
 * seconds and value names, so code that sums, colours or filters works on the stored values.
 */
#include "Business.TimesheetManagement.Fields.h"

#include "Business.Timesheet.Pictures.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"

void TTimesheetManagementFields::Declare(TDataSet& ADataSet)
{
    // One table entry per field. Size matters only for the ftString entries; the other types carry
    // 0.
    struct TDef
    {
        const char* Name;
        TFieldType Type;
        int Size;
        const char* Label;
    };
    // The names are looked up as plain strings elsewhere, for example in the bands and captions of
    // the main window's grid, so renaming an entry here means changing those too. The compiler
    // reports no mismatch.
    static const TDef Defs[] = {
        {"TimesheetId", ftInteger, 0, "Id do apontamento"},
        {"TimesheetSlug", ftString, 33, "Slug do apontamento"},
        {"TimesheetStartDate", ftDate, 0, "Data de início"},
        {"TimesheetStartTime", ftTime, 0, "Hora de início"},
        {"TimesheetStartDateTime", ftDateTime, 0, "Início"},
        {"TimesheetFinishDate", ftDate, 0, "Data de fim"},
        {"TimesheetFinishTime", ftTime, 0, "Hora de fim"},
        {"TimesheetFinishDateTime", ftDateTime, 0, "Fim"},
        {"TimesheetTotalTimeInSeconds", ftInteger, 0, "Tempo total"},
        {"TimesheetTotalTimeFormatted", ftString, 20, "Tempo total (texto)"},
        {"TimesheetOrigin", ftString, 20, "Origem"},
        {"TimesheetKind", ftString, 20, "Tipo"},
        {"EmployeeId", ftInteger, 0, "Id do operador"},
        {"EmployeeFirstName", ftString, 100, "Nome"},
        {"EmployeeLastName", ftString, 100, "Sobrenome"},
        {"EmployeeNickName", ftString, 100, "Apelido"},
        {"EmployeeFullName", ftString, 350, "Nome do operador"},
        {"JobResourceId", ftInteger, 0, "Id do recurso"},
        {"JobResourceName", ftString, 100, "Recurso"},
        {"JobTypeId", ftInteger, 0, "Id do tipo de serviço"},
        {"JobTypeName", ftString, 100, "Tipo de serviço"},
        {"JobDowntimeId", ftInteger, 0, "Id do motivo de parada"},
        {"JobDowntimeTitle", ftString, 100, "Motivo de parada"},
        {"ProdOrdId", ftInteger, 0, "Nº da OP"},
        {"ProdOrdTitle", ftString, 100, "Título da OP"},
        {"ProdOrdQuantity", ftInteger, 0, "Qtde. da OP"},
        {"ProdOrdApprovalDate", ftDateTime, 0, "Dt. de aprovação da OP"},
        {"ProdOrdDeliveryDate", ftDateTime, 0, "Dt. de entrega da OP"},
        {"ProdOrdItemId", ftInteger, 0, "Id do item"},
        {"ProdOrdItemCode", ftInteger, 0, "Código do item"},
        {"ProdOrdItemQualifiedCode", ftString, 20, "Nº do item"},
        {"ProdOrdItemTitle", ftString, 100, "Título do item"},
        {"ProdOrdItemQuantity", ftInteger, 0, "Qtde. do item"},
        {"ProdOrdItemOperationId", ftInteger, 0, "Id da operação"},
        {"ProdOrdItemOperationQualifiedCode", ftString, 30, "Operação"},
        {"ProdOrdItemOperationSequence", ftInteger, 0, "Sequência"},
        {"ProdOrdItemOperationSetupTimeInSeconds", ftInteger, 0, "Setup previsto"},
        {"ProdOrdItemOperationSetupTimeFormatted", ftString, 20, "Setup previsto (texto)"},
        {"ProdOrdItemOperationUnitaryTimeInSeconds", ftInteger, 0, "Tempo unitário previsto"},
        {"ProdOrdItemOperationUnitaryTimeFormatted", ftString, 20, "Tempo unitário previsto (texto)"},
        {"ProdOrdItemOperationFinished", ftBoolean, 0, "Finalizada"},
    };
    // Table order is the order in which the fields are added.
    for (const TDef& def : Defs)
        AddLabelledField(&ADataSet, def.Name, def.Type, def.Size, def.Label);
    // Comes after the loop because the dataset is created from the fields declared so far.
    ADataSet.CreateDataSet();
    ADataSet.SetLogChanges(false);
    // The row keeps whole seconds, which the grid can add up; only the text is formatted, so 3661
    // shows as "01:01:01".
    ADataSet.FieldByName(QStringLiteral("TimesheetTotalTimeInSeconds")).OnGetText = [](const TField& AField, bool) {
        return SecondsToTimeText(AField.AsLargeInt());
    };
    ADataSet.FieldByName(QStringLiteral("TimesheetOrigin")).OnGetText = [](const TField& AField, bool) {
        return TTimesheetPictures::OriginText(AField.AsString());
    };
    // The stored name is first mapped to the enum and then to its caption. Code that needs the
    // kind must read the stored value, not this text.
    ADataSet.FieldByName(QStringLiteral("TimesheetKind")).OnGetText = [](const TField& AField, bool) {
        return TTimesheetPictures::KindText(TTimesheetPictures::KindOf(AField.AsString()));
    };
}
