#pragma once

#include <QString>

class QLabel;

// Picture helpers of the window layer.
class TPictureHelper
{
public:
    TPictureHelper() = delete;

    // Loads the picture of a compiled resource into the label; the label's dynamic property
    // "resourceName" then names it. Raises when the resource is missing or is no picture.
    static void LoadFromResource(QLabel* APicture, const QString& AResourceName);
    // A picture control that only shows (TComponentFunctions::SetImageReadOnlyProps).
    static void SetReadOnlyProps(QLabel* APicture);
};
