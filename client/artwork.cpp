#include "client/artwork.h"

#include "vcl/sysutils.h"

namespace art {

void LoadPicture(vcl::TPicture& picture, const std::string& folder, const char* name) {
  try {
    picture.LoadFromFile(folder + name);
  } catch (const vcl::EInvalidGraphic&) {
  }
}

void LoadGlyph(vcl::TBitmap& glyph, const std::string& folder, const char* name) {
  try {
    glyph.LoadFromFile(folder + name);
  } catch (const vcl::EInvalidGraphic&) {
  }
}

}  // namespace art
