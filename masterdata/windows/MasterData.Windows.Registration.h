#pragma once

// Registers the master-data record and search windows by class name (the main menu opens them so), and
// installs what they give other windows. Called once from main() and from test mains, on the UI thread.
void RegisterMasterDataWindowsClasses();
