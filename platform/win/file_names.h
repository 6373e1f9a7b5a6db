// File names inside a folder as Windows finds them. Windows takes "\" and
// "/" alike, counts a doubled separator as one, and finds a name whatever
// the letter case it is written in; on Linux a name matches only as it is
// stored. The programs name their own files relative to their folder (a
// singer's photo, the placeholder picture), so such names are looked up here
// before they are opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The GBK path name to open for `relative` (a GBK path name) inside the GBK
// folder `folder` (ending in its separator). Separators at the start and
// doubled ones count as one. When the file is not there under the exact
// name, each part of the name is looked up in its folder without regard to
// the case of ASCII letters (a name that fits in several ways takes the
// first in byte order); a name found nowhere is given as written, and its
// open fails. Nothing, for a name that does not stay inside the folder: an
// empty one, one with a ".." part, or one that starts with a drive letter.
std::optional<std::string> FindFileInFolder(std::string_view folder, std::string_view relative);

}  // namespace win
