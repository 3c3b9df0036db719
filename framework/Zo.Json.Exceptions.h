/*
 * Declares the JSON errors as a chain, so a handler for EJsonException also catches the narrower
 * ones.
 */
#pragma once

#include "Zo.Exception.h"

ZO_DECLARE_EXCEPTION(EJsonException, Exception);
ZO_DECLARE_EXCEPTION(EJsonExceptionInvalidContent, EJsonException);
ZO_DECLARE_EXCEPTION(EJsonExceptionInvalidSerialization, EJsonExceptionInvalidContent);
ZO_DECLARE_EXCEPTION(EJsonExceptionInvalidDeserialization, EJsonExceptionInvalidContent);
