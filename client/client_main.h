// The room client's program entry.
#pragma once

#include <string>

// Runs the room client: application object, main form, data module, the
// message loop until the main window has closed. Returns the exit code.
int ClientMain();

// The first steps of ClientMain: the application object, the main form
// (its FormCreate runs) and the data module. Tests call it and then show the
// form themselves instead of running the loop.
void CreateClient();

// The tests run the client from a temporary program folder of their own
// instead of the folder of the test program (a GBK path ending in '/');
// empty goes back to the program file's folder.
void SetProgramFolder(const std::string& folder);
