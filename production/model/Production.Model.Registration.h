#pragma once

// Registers the production record classes by name. Called once from main() and from test mains, after
// RegisterFrameworkClasses() and RegisterMasterDataModelClasses(), before any worker thread starts.
void RegisterProductionModelClasses();
