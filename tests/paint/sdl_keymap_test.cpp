#include "vcl/sdl/keymap.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace vcl;
using vcl::sdl::VirtualKeyOfSdlKey;
using vcl::sdl::X11KeysymOfVirtualKey;

TEST(SdlKeymap, keys_become_the_windows_virtual_key_codes) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    WORD vk;
  };
  const Case cases[] = {
      {SDLK_a, KMOD_NONE, 65},        {SDLK_a, KMOD_LSHIFT, 65},     {SDLK_z, KMOD_CAPS, 90},
      {SDLK_c, KMOD_LCTRL, 67},       {SDLK_0, KMOD_NONE, 48},       {SDLK_1, KMOD_NONE, 49},
      {SDLK_9, KMOD_LSHIFT, 57},      {SDLK_KP_1, KMOD_NUM, 97},     {SDLK_KP_0, KMOD_NUM, 96},
      {SDLK_KP_9, KMOD_NUM, 105},     {SDLK_KP_1, KMOD_NONE, VK_END}, {SDLK_KP_8, KMOD_NONE, VK_UP},
      {SDLK_KP_PERIOD, KMOD_NUM, VK_DECIMAL}, {SDLK_KP_PERIOD, KMOD_NONE, VK_DELETE},
      {SDLK_F1, KMOD_NONE, 112},      {SDLK_F12, KMOD_NONE, 123},    {SDLK_LEFT, KMOD_NONE, 37},
      {SDLK_UP, KMOD_NONE, 38},       {SDLK_RIGHT, KMOD_NONE, 39},   {SDLK_DOWN, KMOD_NONE, 40},
      {SDLK_RETURN, KMOD_NONE, 13},   {SDLK_KP_ENTER, KMOD_NUM, 13}, {SDLK_ESCAPE, KMOD_NONE, 27},
      {SDLK_TAB, KMOD_NONE, 9},       {SDLK_TAB, KMOD_LCTRL, 9},     {SDLK_LSHIFT, KMOD_LSHIFT, 16},
      {SDLK_RSHIFT, KMOD_NONE, 16},   {SDLK_LCTRL, KMOD_NONE, 17},   {SDLK_RCTRL, KMOD_NONE, 17},
      {SDLK_LALT, KMOD_NONE, 18},     {SDLK_RALT, KMOD_NONE, 18},    {SDLK_SPACE, KMOD_NONE, 32},
      {SDLK_BACKSPACE, KMOD_NONE, 8}, {SDLK_DELETE, KMOD_NONE, 46},  {SDLK_PAGEUP, KMOD_NONE, 33},
      {SDLK_PAGEDOWN, KMOD_NONE, 34}, {SDLK_HOME, KMOD_NONE, 36},    {SDLK_END, KMOD_NONE, 35},
      {SDLK_INSERT, KMOD_NONE, 45},   {SDLK_KP_PLUS, KMOD_NUM, 107}, {SDLK_SEMICOLON, KMOD_NONE, 186},
      {SDLK_MINUS, KMOD_NONE, 189},   {SDLK_CAPSLOCK, KMOD_NONE, 20}, {SDLK_NUMLOCKCLEAR, KMOD_NUM, 144},
      {SDLK_UNKNOWN, KMOD_NONE, 0},   {SDLK_VOLUMEUP, KMOD_NONE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeyOfSdlKey(c.key, c.mod), c.vk) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST(SdlKeymap, every_key_of_the_table_is_grabbed_as_the_matching_x11_key) {
  EXPECT_EQ(X11KeysymOfVirtualKey('A'), unsigned(XK_a));
  EXPECT_EQ(X11KeysymOfVirtualKey('7'), unsigned(XK_7));
  EXPECT_EQ(X11KeysymOfVirtualKey(VK_F9), unsigned(XK_F9));
  EXPECT_EQ(X11KeysymOfVirtualKey(VK_NUMPAD3), unsigned(XK_KP_3));
  EXPECT_EQ(X11KeysymOfVirtualKey(VK_RETURN), unsigned(XK_Return));
  EXPECT_EQ(X11KeysymOfVirtualKey(VK_PRIOR), unsigned(XK_Prior));
  EXPECT_EQ(X11KeysymOfVirtualKey(0), 0u);
  // Every virtual key that a key of the keyboard gives can be grabbed.
  for (SDL_Keycode key = SDLK_a; key <= SDLK_z; ++key)
    EXPECT_NE(X11KeysymOfVirtualKey(VirtualKeyOfSdlKey(key, 0)), 0u);
  for (SDL_Keycode key : {SDLK_F1, SDLK_F12, SDLK_LEFT, SDLK_ESCAPE, SDLK_TAB, SDLK_KP_5, SDLK_SPACE})
    EXPECT_NE(X11KeysymOfVirtualKey(VirtualKeyOfSdlKey(key, KMOD_NUM)), 0u) << SDL_GetKeyName(key);
}
