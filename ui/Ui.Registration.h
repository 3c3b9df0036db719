#pragma once

// Registers the window classes of the window framework (the lookup choosers) by name.
void RegisterUiClasses();
