/*
 * Passes each static call on to the singleton container that Build creates, or to the observer for
 * listeners, so the facade itself holds no state.
 */
#include "Zo.Skin.h"

std::shared_ptr<ISkinContainer> TSkinBuilder::Build(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette)
{
    return TSkinContainerSingleton::CreateInstance(ADefaultSkin, ADefaultPalette);
}

TSkinNameEnum TSkin::GetCurrentSkin() { return TSkinContainerSingleton::GetInstance()->GetCurrentSkin(); }

void TSkin::SetCurrentSkin(TSkinNameEnum ASkin) { TSkinContainerSingleton::GetInstance()->SetCurrentSkin(ASkin); }

// Resolves the title first, then takes the same path as the enum overload.
void TSkin::SetCurrentSkin(const QString& ASkin) { SetCurrentSkin(TSkinNameEnumHelper::FromSkinTitle(ASkin)); }

// Selects White whatever default skin Build was given.
void TSkin::SetDefaultSkin() { SetCurrentSkin(TSkinNameEnum::White); }

void TSkin::SetTouchMode(bool AActive) { TSkinContainerSingleton::GetInstance()->SetTouchMode(AActive); }

void TSkin::AddListener(ISkinListener* AListener) { TSkinObserver::AddListener(AListener); }

void TSkin::RemoveListener(ISkinListener* AListener) { TSkinObserver::RemoveListener(AListener); }
