#include "vcl/sdl/keymap.h"

#include <SDL.h>
#include <X11/keysym.h>

namespace vcl::sdl {

namespace {

struct Pair {
  SDL_Keycode sdl;
  WORD vk;
};

// Keys whose code does not follow from a range.
constexpr Pair kKeys[] = {
    {SDLK_RETURN, VK_RETURN},     {SDLK_ESCAPE, VK_ESCAPE},      {SDLK_TAB, VK_TAB},
    {SDLK_BACKSPACE, VK_BACK},    {SDLK_SPACE, VK_SPACE},        {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT},     {SDLK_HOME, VK_HOME},          {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},      {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},        {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},       {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},          {SDLK_RALT, VK_MENU},
    {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},          {SDLK_APPLICATION, VK_APPS},
    {SDLK_CAPSLOCK, VK_CAPITAL},  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},       {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_COMMA, VK_OEM_COMMA},    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},        {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},       {SDLK_KP_ENTER, VK_RETURN},    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_DIVIDE, VK_DIVIDE},
};

// The keypad's digit keys in the order 0..9, with Num Lock off.
constexpr SDL_Keycode kKeypad[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                     SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
constexpr WORD kKeypadNavigation[10] = {VK_INSERT, VK_END,   VK_DOWN,  VK_NEXT, VK_LEFT,
                                        VK_CLEAR,  VK_RIGHT, VK_HOME,  VK_UP,   VK_PRIOR};

struct KeysymPair {
  WORD vk;
  unsigned long keysym;
};

constexpr KeysymPair kKeysyms[] = {
    {VK_RETURN, XK_Return},      {VK_ESCAPE, XK_Escape},    {VK_TAB, XK_Tab},
    {VK_BACK, XK_BackSpace},     {VK_SPACE, XK_space},      {VK_DELETE, XK_Delete},
    {VK_INSERT, XK_Insert},      {VK_HOME, XK_Home},        {VK_END, XK_End},
    {VK_PRIOR, XK_Prior},        {VK_NEXT, XK_Next},        {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},              {VK_RIGHT, XK_Right},      {VK_DOWN, XK_Down},
    {VK_SHIFT, XK_Shift_L},      {VK_CONTROL, XK_Control_L}, {VK_MENU, XK_Alt_L},
    {VK_LWIN, XK_Super_L},       {VK_RWIN, XK_Super_R},     {VK_APPS, XK_Menu},
    {VK_CAPITAL, XK_Caps_Lock},  {VK_NUMLOCK, XK_Num_Lock}, {VK_SCROLL, XK_Scroll_Lock},
    {VK_PAUSE, XK_Pause},        {VK_SNAPSHOT, XK_Print},   {VK_CLEAR, XK_KP_Begin},
    {VK_OEM_1, XK_semicolon},    {VK_OEM_PLUS, XK_equal},   {VK_OEM_COMMA, XK_comma},
    {VK_OEM_MINUS, XK_minus},    {VK_OEM_PERIOD, XK_period}, {VK_OEM_2, XK_slash},
    {VK_OEM_3, XK_grave},        {VK_OEM_4, XK_bracketleft}, {VK_OEM_5, XK_backslash},
    {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_apostrophe}, {VK_ADD, XK_KP_Add},
    {VK_SUBTRACT, XK_KP_Subtract}, {VK_MULTIPLY, XK_KP_Multiply}, {VK_DIVIDE, XK_KP_Divide},
    {VK_DECIMAL, XK_KP_Decimal},
};

}  // namespace

WORD VirtualKeyOfSdlKey(std::int32_t key, std::uint16_t mod) {
  if (key >= SDLK_a && key <= SDLK_z) return WORD('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return WORD('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return WORD(VK_F1 + (key - SDLK_F1));
  if (key >= SDLK_F13 && key <= SDLK_F24) return WORD(VK_F1 + 12 + (key - SDLK_F13));
  bool num_lock = (mod & KMOD_NUM) != 0;
  for (int d = 0; d < 10; ++d)
    if (key == kKeypad[d]) return num_lock ? WORD(VK_NUMPAD0 + d) : kKeypadNavigation[d];
  if (key == SDLK_KP_PERIOD) return num_lock ? VK_DECIMAL : VK_DELETE;
  for (const Pair& p : kKeys)
    if (p.sdl == key) return p.vk;
  return 0;
}

unsigned long X11KeysymOfVirtualKey(WORD vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return XK_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return XK_KP_0 + (vk - VK_NUMPAD0);
  for (const KeysymPair& p : kKeysyms)
    if (p.vk == vk) return p.keysym;
  return 0;
}

}  // namespace vcl::sdl
