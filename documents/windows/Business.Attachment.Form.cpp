/*
 * Wraps one TAttachmentFrame in a window titled by CaptionFor; the frame receives the parent slug
 * and does the work, while the form only gives it a panel that fills the layout.
 */
#include "Business.Attachment.Form.h"

#include "Business.Attachment.Frame.h"

#include <QLocale>
#include <QVBoxLayout>

TAttachmentForm::TAttachmentForm(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption)
    : TBaseLayoutForm(AOwner)
{
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    setWindowTitle(CaptionFor(ACaption));
    resize(600, 400);
    FPanel = new QWidget(MainLayoutControl());
    FPanel->setObjectName(QStringLiteral("pnAttachmentFrame"));
    auto* layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    MainLayoutControlGroupRoot()->addWidget(FPanel, 1);
    FFrame = TBaseFrame::Create<TAttachmentFrame>(FPanel, AParentSlug);
}

QString TAttachmentForm::CaptionFor(const QString& ACaption)
{
    // The fixed locale keeps the lower-casing independent of the system's language.
    return QStringLiteral("Anexos de %1").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toLower(ACaption));
}
