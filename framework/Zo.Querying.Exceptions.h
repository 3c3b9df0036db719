#pragma once

#include "Zo.Exception.h"

// A query parameter value that cannot be encoded or decoded.
ZO_DECLARE_EXCEPTION(EQueryingInvalidParamStringException, Exception);
