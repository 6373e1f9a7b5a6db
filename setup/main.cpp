#include "setup/mainUnit.h"

int main() { return mainUnit::SetupMain(); }
