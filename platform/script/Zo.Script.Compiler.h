#pragma once

// Internal to the script engine: turns source text into a program, and declarations of registered
// functions into signatures. Both raise EScriptError (kind Compile) with the position of the fault.

#include "Zo.Script.Runtime.h"

std::unique_ptr<TProgram> ScriptCompileProgram(TScriptEnginePrivate& AEngine, const QString& ASource,
                                               const QString& AUnitName);
std::unique_ptr<TSignature> ScriptCompileDeclaration(TScriptEnginePrivate& AEngine, const QString& ADeclaration);
