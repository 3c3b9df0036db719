/*
 * Connects the record windows to the attachments window, the data import and the report dialog.
 * The record windows reach these through TDataFormServices, which is handed one shared object for
 * each service.
 */
#include "Documents.Windows.Registration.h"

#include "Base.DataForm.Services.h"
#include "Business.Attachment.Form.h"
#include "Business.DataImport.Service.h"
#include "Business.Report.Dialog.h"

#include <memory>

namespace {
// Builds a new form for each call. ShowModal returns when the form is closed, and the unique_ptr
// then frees it.
class TAttachmentWindowService : public IAttachmentWindowService
{
public:
    void Show(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption) override
    {
        std::unique_ptr<TAttachmentForm> form(TBaseForm::Create<TAttachmentForm>(AOwner, AParentSlug, ACaption));
        form->ShowModal();
    }
};

// The print menu of the record windows: the report dialog of a registered report module.
class TReportDialogService : public IReportDialogService
{
public:
    void Show(const QString& AReportModuleClassName, TReportDataFunc ALoadData) override
    {
        // Callers know a report module by its class name only; the registry turns that name into
        // the class the dialog needs.
        TReportDialog::Show(TReportModuleRegistry::Find(AReportModuleClassName), std::move(ALoadData));
    }
};
} // namespace

void RegisterDocumentsWindowsClasses()
{
    TDataFormServices::SetAttachmentWindow(std::make_shared<TAttachmentWindowService>());
    TDataFormServices::SetDataImport(std::make_shared<TDataImportService>());
    TDataFormServices::SetReportDialog(std::make_shared<TReportDialogService>());
}
