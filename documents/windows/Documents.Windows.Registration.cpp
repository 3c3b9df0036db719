#include "Documents.Windows.Registration.h"

#include "Base.DataForm.Services.h"
#include "Business.Attachment.Form.h"
#include "Business.DataImport.Service.h"

#include <memory>

namespace {
class TAttachmentWindowService : public IAttachmentWindowService
{
public:
    void Show(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption) override
    {
        std::unique_ptr<TAttachmentForm> form(TBaseForm::Create<TAttachmentForm>(AOwner, AParentSlug, ACaption));
        form->ShowModal();
    }
};
} // namespace

void RegisterDocumentsWindowsClasses()
{
    TDataFormServices::SetAttachmentWindow(std::make_shared<TAttachmentWindowService>());
    TDataFormServices::SetDataImport(std::make_shared<TDataImportService>());
}
