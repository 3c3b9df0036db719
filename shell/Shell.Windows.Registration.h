#pragma once

// Registers the program's own window classes (release notes, profile) in the form registry.
void RegisterShellWindowsClasses();
