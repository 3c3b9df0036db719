#pragma once

#include "Zo.Skin.Enums.h"

#include <QString>

class QLabel;

// Routines of the window layer shared by the program's windows.
class TFrontendFunctions
{
public:
    TFrontendFunctions() = delete;

    // "IM_CIRCLE_MASK_DARK_<size>" for the dark skin, else "IM_CIRCLE_MASK_WHITE_<size>" (pictures exist for
    // the sizes 50 and 88).
    static QString CircleImageMaskResName(TSkinNameEnum ASkin, int ASize);
    // Lays the mask picture of the skin and size over the picture so that it shows round: the mask
    // becomes a read-only child of the picture that covers it exactly and follows its size.
    static void SetCircledImageMask(QLabel* APicture, QLabel* AMask, TSkinNameEnum ASkin, int ASize);
};
