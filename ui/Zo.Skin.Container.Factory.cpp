/*
 * Creates the concrete container behind its interface; construction already loads and applies the
 * colours.
 */
#include "Zo.Skin.Container.Factory.h"

#include "Zo.Skin.Container.Impl.h"

std::shared_ptr<ISkinContainer> TSkinContainerFactory::New(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette)
{
    return std::make_shared<TSkinContainer>(ADefaultSkin, ADefaultPalette);
}
