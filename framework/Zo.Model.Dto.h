#pragma once

#include "Zo.Model.Classes.h"

// The base of every data-transfer object; its published properties are its JSON keys.
class TDto : public TModel
{
    Q_GADGET
    ZO_JSON_OBJECT(TDto)
};
