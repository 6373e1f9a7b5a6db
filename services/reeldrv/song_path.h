// Where a song file named by the room client lies on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reeldrv {

// The native (UTF-8) path of a GBK file name as the room client sends it.
// A name on a song share, "\\server\share\rest" (slashes work too), opens
// through the share's mount point $TUNEDESK_SHARES/server/share/rest
// (default /var/lib/tunedesk/shares); any other name opens as it is, with
// backslashes as separators. Nothing for a share name whose server or
// share part is missing, or that climbs out of the share with "..".
std::optional<std::string> SongPathToNative(std::string_view gbk);

}  // namespace reeldrv
