#pragma once

// Registers the record classes of the documents model (attachments) by name.
void RegisterDocumentsModelClasses();
