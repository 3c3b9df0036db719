#pragma once

#include "Zo.Exception.h"

// A dependency archive that could not be unpacked, with the message of the failure.
ZO_DECLARE_EXCEPTION(EDependenciesException, Exception);
