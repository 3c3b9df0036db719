#pragma once

#include "Zo.Exception.h"

// Errors of the hash and encoding routines; each carries only its message.
ZO_DECLARE_EXCEPTION(EHashException, Exception);
ZO_DECLARE_EXCEPTION(EHashBase64Exception, EHashException);
ZO_DECLARE_EXCEPTION(EHashBase64EncodeException, EHashBase64Exception);
ZO_DECLARE_EXCEPTION(EHashBase64DecodeException, EHashBase64Exception);
ZO_DECLARE_EXCEPTION(EHashRandomException, EHashException);
ZO_DECLARE_EXCEPTION(EHashRandomEncodeException, EHashRandomException);
ZO_DECLARE_EXCEPTION(EHashRandomDecodeException, EHashRandomException);
