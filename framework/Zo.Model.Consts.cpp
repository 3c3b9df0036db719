#include "Zo.Model.Consts.h"
