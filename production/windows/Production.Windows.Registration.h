#pragma once

// Registers the production windows by class name (the main menu opens them so). Called once from main()
// and from test mains, on the UI thread.
void RegisterProductionWindowsClasses();
