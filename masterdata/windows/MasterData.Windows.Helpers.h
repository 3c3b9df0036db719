#pragma once

#include "Base.DataForm.Services.h"
#include "Controller.MainDto.h"
#include "Zo.ObjectList.h"

#include <QString>

#include <functional>
#include <memory>

class IQuerying;
class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Small builders shared by the master-data windows: captioned editors bound to a field (the caption
// above its editor, the label's buddy set), the check box with its disabled note and what a printed list of
// active records prints.
class TMasterDataWindows
{
public:
    TMasterDataWindows() = delete;

    static QLineEdit* AddLineEdit(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                  const QString& AFieldName, const QString& AObjectName);
    static QPlainTextEdit* AddMemo(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                   const QString& AFieldName, const QString& AObjectName);
    // A check box (a null field shows unchecked) with a disabled, word-wrapped note under it.
    static QCheckBox* AddCheckBox(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                  const QString& AFieldName, const QString& AObjectName, const QString& ANote);

    // The query of the active records: the one criterion Inactive = false; no options parameter unless
    // the blobs are asked for.
    static std::shared_ptr<IQuerying> ActiveRecordsQuery(bool ALoadBlobs);
    // What a printed list of active records prints: the active records of T, listed on the report
    // dialog's worker (for TBaseDataForm::AddPrintListAction).
    template <class T>
    static TReportDataFunc ActiveRecordsList(bool ALoadBlobs)
    {
        return [ALoadBlobs] {
            TReportData data;
            data.List = TMainDtoController::SelectAll<T>(ActiveRecordsQuery(ALoadBlobs));
            return data;
        };
    }
};
