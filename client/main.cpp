// Tunedesk.exe: the room client. It reads no command line.
#include "client/client_main.h"

int main() { return ClientMain(); }
