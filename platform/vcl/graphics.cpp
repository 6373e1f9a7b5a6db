#include "vcl/graphics.h"

#include <cmath>

#include "vcl/paint/picture.h"

namespace vcl {

TFont::TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const std::string& v) {
  if (name_ == v) return;
  name_ = v;
  Changed();
}

void TFont::SetHeight(const int& v) {
  if (height_ == v) return;
  height_ = v;
  Changed();
}

// Sizes are points at 96 pixels an inch, as on the room PCs.
int TFont::GetSize() const {
  int pixels = height_ < 0 ? -height_ : height_;
  return int(std::lround(pixels * 72.0 / 96.0));
}

void TFont::SetSize(const int& v) { SetHeight(-int(std::lround(v * 96.0 / 72.0))); }

void TFont::SetColor(const TColor& v) {
  if (color_ == v) return;
  color_ = v;
  Changed();
}

void TFont::SetStyle(const TFontStyles& v) {
  if (style_ == v) return;
  style_ = v;
  Changed();
}

void TFont::SetCharset(const TFontCharset& v) {
  if (charset_ == v) return;
  charset_ = v;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (name_ == other.name_ && height_ == other.height_ && color_ == other.color_ &&
      style_ == other.style_ && charset_ == other.charset_)
    return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}

paint::Font TFont::ToPaintFont() const {
  paint::Font f;
  f.name = name_;
  // A negative height is the character height itself; a positive one is
  // the cell, which holds about a sixth more than the characters.
  f.height = height_ < 0 ? -height_ : int(std::lround(height_ * 6.0 / 7.0));
  if (f.height <= 0) f.height = 11;
  f.bold = style_.Contains(fsBold);
  f.color = color_;
  return f;
}

void TGraphicPicture::Changed() {
  if (OnChange) OnChange();
}

void TGraphicPicture::LoadFromFile(const std::string& FileName) {
  bitmap_ = paint::LoadPictureFile(FileName);
  Changed();
}

void TGraphicPicture::Assign(const paint::Bitmap& picture) {
  bitmap_ = picture;
  Changed();
}

void TGraphicPicture::Clear() {
  bitmap_ = paint::Bitmap();
  Changed();
}

}  // namespace vcl
