#include "common/client_settings.h"

namespace common {

const std::array<RemoteKeyFunction, kRemoteKeyCount> kRemoteKeyFunctions = {{
    {"Play", "Play", 1000},
    {"Pause", "Pause", 1001},
    {"NextSong", "NextSong", 1002},
    {"Fast", "Fast", 1003},
    {"FastBack", "FastBack", 1004},
    {"Channel", "Channel", 1005},
    {"Volup", "Volup", 1006},
    {"Voldown", "Voldown", 1007},
    {"Num0", "Num0", 1010},
    {"Num1", "Num1", 1011},
    {"Num2", "Num2", 1012},
    {"Num3", "Num3", 1013},
    {"Num4", "Num4", 1014},
    {"Num5", "Num5", 1015},
    {"Num6", "Num6", 1016},
    {"Num7", "Num7", 1017},
    {"Num8", "Num8", 1018},
    {"Num9", "Num9", 1019},
    {"Selected", "Selected", 1020},
    {"Priority", "priority", 1021},
    {"Delete", "delete", 1022},
    {"Pageup", "Pageup", 1023},
    {"Pagedown", "Pagedown", 1024},
    {"Affirm", "Affirm", 1025},
    {"Return", "Return", 1026},
    {"up", "Up", 1027},
    {"down", "Down", 1028},
    {"Left", "Left", 1029},
    {"Right", "Right", 1030},
    {"Vinoserve", "Vinoserve", 1031},
}};

}  // namespace common
