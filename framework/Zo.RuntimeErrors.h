#pragma once

#include "Zo.Exception.h"

// The errors that the routines below the framework raise for bad input or a failing file or resource.
ZO_DECLARE_EXCEPTION(ERuntimeError, Exception);
// A text that is not a value of the requested type (a number, a duration).
ZO_DECLARE_EXCEPTION(EConvertError, ERuntimeError);
// A file that cannot be opened for reading.
ZO_DECLARE_EXCEPTION(EFOpenError, ERuntimeError);
// A file that cannot be created or written.
ZO_DECLARE_EXCEPTION(EFCreateError, ERuntimeError);
// A folder that cannot be created, or another input/output failure.
ZO_DECLARE_EXCEPTION(EInOutError, ERuntimeError);
// A resource that the program does not carry.
ZO_DECLARE_EXCEPTION(EResNotFound, ERuntimeError);
