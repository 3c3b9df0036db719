#pragma once

#include "Zo.Exception.h"

// The errors that the routines below the framework raise for bad input or a failing file or resource.
ZO_DECLARE_EXCEPTION(ERuntimeError, Exception);
// EConvertError (a text that is not a value of the requested type) is declared with the runtime's
// exception root, Zo.Exception.h, so the platform layers raise the same class.
// A file that cannot be opened for reading.
ZO_DECLARE_EXCEPTION(EFOpenError, ERuntimeError);
// A file that cannot be created or written.
ZO_DECLARE_EXCEPTION(EFCreateError, ERuntimeError);
// A folder that cannot be created, or another input/output failure.
ZO_DECLARE_EXCEPTION(EInOutError, ERuntimeError);
// A resource that the program does not carry.
ZO_DECLARE_EXCEPTION(EResNotFound, ERuntimeError);
