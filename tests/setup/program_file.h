#pragma once

#include <string>

// Makes the running program's file read as `native_path` (empty: as it is).
void SetProgramFile(const std::string& native_path);
