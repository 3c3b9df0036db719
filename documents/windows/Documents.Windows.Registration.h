#pragma once

// Installs what the documents windows give the record windows (the attachments window, the import
// menu's service). Called once from main() and from test mains, on the UI thread, before any record
// window opens.
void RegisterDocumentsWindowsClasses();
