/*
 * Keeps each data module registered as a skin listener from construction to destruction; a palette
 * change has an effect, a skin change none.
 */
#include "Base.DataModule.h"

#include "Zo.Skin.h"

TBaseDataModule::TBaseDataModule(QObject* AOwner) : QObject(AOwner) { TSkin::AddListener(this); }

TBaseDataModule::~TBaseDataModule() { TSkin::RemoveListener(this); }

void TBaseDataModule::SkinChanged(TSkinNameEnum) {}

void TBaseDataModule::PaletteChanged(TSkinPaletteEnum)
{
    TSkinColors::SetColorByName(QStringLiteral("InactiveColor"), TSkinColors::GetSelectionColor());
}
