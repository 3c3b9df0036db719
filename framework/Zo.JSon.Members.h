#pragma once

#include "Zo.JSon.Serializers.h"

// Reads a member into AValue, a value of the property's own type, on the direct path of TJsonMemberAccess
// (moc's own property call, no QVariant in between); false, with nothing read, where that path is not in
// use: the caller then reads through QMetaProperty.
bool ReadJsonMember(const TJsonProperty& AProperty, const void* AGadget, void* AValue);
