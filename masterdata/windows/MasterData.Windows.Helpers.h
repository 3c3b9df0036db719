#pragma once

#include "Controller.MainDto.h"
#include "Zo.ObjectList.h"

#include <QString>

#include <functional>
#include <memory>

class IQuerying;
class QAction;
class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TBaseForm;
class TDataSet;
class TBaseDataForm;

// Small builders shared by the master-data windows: captioned editors bound to a field (the caption
// above its editor, the label's buddy set), the check box with its disabled note and the printed list of
// active records.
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
    // "Imprimir listagem" in the window's print menu: the report dialog of the module with the active
    // records of T (listed on the dialog's worker). The window still sets FCanDoPrint.
    template <class T>
    static QAction* AddPrintList(TBaseDataForm* AForm, const QString& AReportModuleClassName, bool ALoadBlobs)
    {
        return AddPrintList(AForm, AReportModuleClassName, [ALoadBlobs]() -> std::unique_ptr<TObjectListBase> {
            return TMainDtoController::SelectAll<T>(ActiveRecordsQuery(ALoadBlobs));
        });
    }
    static QAction* AddPrintList(TBaseDataForm* AForm, const QString& AReportModuleClassName,
                                 std::function<std::unique_ptr<TObjectListBase>()> ALoadList);
};
