/*
 * Narrows the multi-record window to one record that can be edited, saved or cancelled. FormCreate
 * sets the permission flags, AfterConstruction asks for the first record when the automatic mode
 * is on, and DoAfterFirst turns the result into an edit or, on an empty dataset, an insert.
 */
#include "Business.MainDto.SingleRecord.BaseForm.h"

TMainDtoSingleRecordBaseForm::TMainDtoSingleRecordBaseForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner) {}

void TMainDtoSingleRecordBaseForm::FormCreate()
{
    // The base class goes first, so the values below win over any it sets.
    TMainDtoMultiRecordBaseForm::FormCreate();
    FAutoCreateSingleRecord = false;
    FCanDoNew = false;
    FCanDoEdit = true;
    FCanDoDelete = false;
    FCanDoClone = false;
    FCanDoAttachment = false;
    FCanDoRefresh = false;
    FCanDoLast = false;
    FCanDoSearch = false;
    FCanDoSave = true;
    FCanDoCancel = true;
}

void TMainDtoSingleRecordBaseForm::AfterConstruction()
{
    TMainDtoMultiRecordBaseForm::AfterConstruction();
    odsMaster()->SetIncrementEnabled(false);
    DoAutoCreateSingleRecord();
}

void TMainDtoSingleRecordBaseForm::DoAutoCreateSingleRecord()
{
    if (FAutoCreateSingleRecord)
        ExecuteFirst();
}

void TMainDtoSingleRecordBaseForm::NewWithPermission()
{
    // Flag refers to the member and Saved copies its value, so the destructor puts back whatever
    // was there before.
    struct TRestore
    {
        bool& Flag;
        bool Saved;
        ~TRestore() { Flag = Saved; }
    } restore{FCanDoNew, FCanDoNew};
    FCanDoNew = true;
    acNewExecute();
}

void TMainDtoSingleRecordBaseForm::DoAfterFirst()
{
    TMainDtoMultiRecordBaseForm::DoAfterFirst();
    if (!FAutoCreateSingleRecord)
        return;
    if (!odsMaster()->IsEmpty())
        acEditExecute();
    else
        NewWithPermission();
}

void TMainDtoSingleRecordBaseForm::acEditExecute()
{
    if (odsMaster()->IsEmpty())
        NewWithPermission();
    else
        TMainDtoMultiRecordBaseForm::acEditExecute();
}
