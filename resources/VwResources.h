#pragma once

// Registers the resources compiled into the program (they live in a static library, whose
// registration the linker would otherwise drop). Called at the top of main() and of test mains;
// calling it again does nothing.
void VwInitResources();
