/*
 * Builds the navigator's default position text in Portuguese, empty while no dataset is open.
 */
#include "Base.DataSetGrid.Options.h"

QString TDataSetGridOptions::DefaultInfoText(bool AActive, int APosition, int ACount)
{
    return AActive ? QStringLiteral("Registro %1 de %2").arg(APosition).arg(ACount) : QString();
}
