// The client settings file that the setup program writes and the room client
// reads, and the remote-key function list that both programs share: the
// names in the file and the hot-key ids, in one place for both.
#pragma once

#include <array>
#include <cstddef>

namespace common {

// The file lies in each program's own folder under this name.
inline constexpr char kSettingsFileName[] = "Tunecfg.ini";

// Section of the server and room settings, and its keys.
inline constexpr char kSettingsSection[] = "TunedeskSet";
inline constexpr char kServerIPKey[] = "ServerIP";
inline constexpr char kServerNameKey[] = "ServerName";
inline constexpr char kRoomNameKey[] = "RoomName";
inline constexpr char kAutoRunKey[] = "AutoRun";

// Section of the remote keys: each value is the decimal virtual-key code of
// the remote key that triggers the function; kNoKeyCode means none.
inline constexpr char kKeyMapSection[] = "KeyMap";
inline constexpr char kNoKeyCode[] = "0";

// One function of the remote control. The two programs spell four of the
// key names differently (Priority/priority, Delete/delete, up/Up,
// down/Down); the file's names match without regard to case, so they meet.
struct RemoteKeyFunction {
  const char* client_key;  // as the room client reads it
  const char* setup_key;   // as the setup program writes and reads it
  int hot_key_id;          // the room client's hot-key id
};

inline constexpr std::size_t kRemoteKeyCount = 30;

// The 30 functions in their fixed order: entry n is function n + 1, the
// setup program's key box n + 1 and the room client's key code n + 1. The
// first eight have the hot-key ids 1000-1007, the other 22 1010-1031.
extern const std::array<RemoteKeyFunction, kRemoteKeyCount> kRemoteKeyFunctions;

}  // namespace common
