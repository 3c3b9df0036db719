#pragma once

// Registers the record classes of the documents model (attachments, the import scheme) by name. Called once
// from main() and from test mains, after RegisterFrameworkClasses() and before any worker thread starts.
void RegisterDocumentsModelClasses();
