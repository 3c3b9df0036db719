/*
 * Holds one shared pointer per service behind a slot function; setters replace it and getters
 * return a copy, so a caller's copy keeps a service alive even if it is replaced during a call.
 */
#include "Base.DataForm.Services.h"

namespace {
std::shared_ptr<IReportDialogService>& ReportDialogSlot()
{
    // Created on the first call, so it is ready even for a setter that runs during static
    // initialisation.
    static std::shared_ptr<IReportDialogService> service;
    return service;
}
std::shared_ptr<IDataImportService>& DataImportSlot()
{
    static std::shared_ptr<IDataImportService> service;
    return service;
}
std::shared_ptr<IAttachmentWindowService>& AttachmentWindowSlot()
{
    static std::shared_ptr<IAttachmentWindowService> service;
    return service;
}
} // namespace

void TDataFormServices::SetReportDialog(std::shared_ptr<IReportDialogService> AService)
{
    ReportDialogSlot() = std::move(AService);
}

std::shared_ptr<IReportDialogService> TDataFormServices::ReportDialog() { return ReportDialogSlot(); }

void TDataFormServices::SetDataImport(std::shared_ptr<IDataImportService> AService)
{
    DataImportSlot() = std::move(AService);
}

std::shared_ptr<IDataImportService> TDataFormServices::DataImport() { return DataImportSlot(); }

void TDataFormServices::SetAttachmentWindow(std::shared_ptr<IAttachmentWindowService> AService)
{
    AttachmentWindowSlot() = std::move(AService);
}

std::shared_ptr<IAttachmentWindowService> TDataFormServices::AttachmentWindow() { return AttachmentWindowSlot(); }
