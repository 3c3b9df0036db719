#pragma once

// Registers the record classes of the shell's model (user profile, password change, remembered login,
// user records, health record) with the class registry. Called once from main() and from test mains.
void RegisterShellModelClasses();
