/*
 * Loads resource pictures into labels and gives labels their display-only settings. Data that
 * cannot be decoded raises before the label is touched, so it keeps its former picture and
 * resource name.
 */
#include "Zo.Components.Helpers.h"

#include "Zo.Components.Functions.h"
#include "Zo.Exception.h"
#include "Zo.ResourceUtils.h"

#include <QLabel>
#include <QPixmap>

void TPictureHelper::LoadFromResource(QLabel* APicture, const QString& AResourceName)
{
    if (!APicture)
        return;
    QPixmap pixmap;
    if (!pixmap.loadFromData(TResourceUtils::ReadResource(AResourceName)))
        throw Exception(QStringLiteral("Resource %1 is not a picture").arg(AResourceName));
    APicture->setPixmap(pixmap);
    APicture->setProperty("resourceName", AResourceName);
}

void TPictureHelper::SetReadOnlyProps(QLabel* APicture) { TComponentFunctions::SetImageReadOnlyProps(APicture); }
