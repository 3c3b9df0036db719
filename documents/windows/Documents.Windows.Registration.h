#pragma once

// Installs the documents windows that the record windows reach (the attachments window).
void RegisterDocumentsWindowsClasses();
