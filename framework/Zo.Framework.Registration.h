#pragma once

// Registers the framework's record classes and value types. Called once from main() and from test mains,
// before any worker thread starts.
void RegisterFrameworkClasses();
