#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

// The record window of a class of which one record exists (the company): no new, delete, clone,
// attachments, refresh, last or search; new records start with Id 1. With FAutoCreateSingleRecord (set
// in a descendant's FormCreate) it reads the first record at once and opens it in edit state, or starts a
// new one when the server has none.
class TMainDtoSingleRecordBaseForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TMainDtoSingleRecordBaseForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TMainDtoSingleRecordBaseForm"); }

    void acEditExecute() override;

protected:
    void FormCreate() override;
    void AfterConstruction() override;
    void DoAfterFirst() override;
    virtual void DoAutoCreateSingleRecord();

    bool FAutoCreateSingleRecord = false;

private:
    // acNewExecute with FCanDoNew switched on for its duration (also on failure).
    void NewWithPermission();
};
