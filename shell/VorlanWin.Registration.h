#pragma once

// Registers every record and window class of the program by name; called once at the top of main(),
// before any thread starts.
void RegisterVorlanWinClasses();
