// Loading the room client's pictures (the background, the button pictures
// and the two pad pictures, named in artwork_names.h) from the program
// folder, where the artwork generator writes them. A picture that is
// missing leaves its control without one; the room client still works, it
// only looks bare.
#pragma once

#include <string>

#include "vcl/graphics.h"

namespace art {

// Load the named picture from the program folder, leaving the target
// empty when the file is missing or damaged.
void LoadPicture(vcl::TPicture& picture, const std::string& folder, const char* name);
void LoadGlyph(vcl::TBitmap& glyph, const std::string& folder, const char* name);

}  // namespace art
