#pragma once

// Registers the document record classes by name (the import scheme). Called once from main() and from
// test mains, after RegisterFrameworkClasses() and before any worker thread starts.
void RegisterDocumentsModelClasses();
