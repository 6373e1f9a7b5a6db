// GetTickCount: milliseconds since the machine started, in 32 bits, wrapping
// after 49.7 days as on Windows. A test clock can stand in for the real one.
#pragma once

#include <cstdint>
#include <functional>

namespace win {

uint32_t GetTickCount();

// Replaces the clock behind GetTickCount; an empty function restores the
// real one. The headless backend installs its test clock here.
void SetTickSource(std::function<uint32_t()> source);

}  // namespace win
