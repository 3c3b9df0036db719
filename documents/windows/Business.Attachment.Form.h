#pragma once

#include "Base.LayoutForm.h"

class TAttachmentFrame;

// "Anexos de <caption in lower case>": the modal window around the attachments frame of one record.
class TAttachmentForm : public TBaseLayoutForm
{
    Q_OBJECT

public:
    TAttachmentForm(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption);
    VW_CLASS_NAME("TAttachmentForm")

    TAttachmentFrame* AttachmentFrame() const { return FFrame; }
    QWidget* pnAttachmentFrame() const { return FPanel; }

    // "Ordem de Produção" gives "Anexos de ordem de produção".
    static QString CaptionFor(const QString& ACaption);

private:
    QWidget* FPanel = nullptr;
    TAttachmentFrame* FFrame = nullptr;
};
