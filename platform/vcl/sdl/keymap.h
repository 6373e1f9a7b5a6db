// One table from the keys SDL reports to the Windows virtual-key codes the
// programs see, and the X11 key symbol of a virtual key for system-wide
// grabs.
#pragma once

#include <cstdint>

#include "vcl/messages.h"

namespace vcl::sdl {

// The virtual key of an SDL key (SDL_Keycode), given the modifier state
// (SDL_Keymod) for the keypad's Num Lock; 0 for a key without one. Letters
// give 'A'..'Z' with or without Shift; the keypad digits give VK_NUMPAD0..9
// only with Num Lock on, and their navigation keys without it.
WORD VirtualKeyOfSdlKey(std::int32_t sdl_keycode, std::uint16_t sdl_mod);

// The X11 key symbol (KeySym) that a virtual key is grabbed as; 0 for none.
unsigned long X11KeysymOfVirtualKey(WORD vk);

}  // namespace vcl::sdl
