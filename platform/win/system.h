// Starting a command line, as the Windows call WinExec does it.
#pragma once

#include <cstdint>

namespace win {

using UINT = std::uint32_t;
using LPCSTR = const char*;

inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT ERROR_FILE_NOT_FOUND = 2;
inline constexpr UINT ERROR_BAD_FORMAT = 11;

// Starts the program of a GBK command line and returns at once, without
// waiting for it to end. The line is split into arguments as Windows splits
// it (blanks separate, double quotes group, backslashes before a quote
// escape it); no shell sees it, so no character of it has a meaning beyond
// that. A program name without a folder is looked up in the calling
// program's own folder first, then on PATH. The program runs in its own
// session with its input and output on /dev/null (every show flag runs it
// hidden: there is no window to show). Answers a value above 31 when the
// program was started, ERROR_FILE_NOT_FOUND when it could not be, and
// ERROR_BAD_FORMAT for an empty line.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

}  // namespace win
