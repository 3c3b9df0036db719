#pragma once

// Registers the master-data record classes by name. Called once from main() and from test mains, after
// RegisterFrameworkClasses() and before any worker thread starts.
void RegisterMasterDataModelClasses();
