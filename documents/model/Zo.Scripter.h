#pragma once

// The script service: TScripter::New() gives a new service as IScripter.
#include "Zo.Scripter.Exceptions.h"
#include "Zo.Scripter.Factory.h"
#include "Zo.Scripter.Functions.h"
#include "Zo.Scripter.Impl.h"
#include "Zo.Scripter.Intf.h"
#include "Zo.Scripter.Mapper.h"
