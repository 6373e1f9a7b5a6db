// Colours. The class library's colour value (TColor) keeps red in the low
// byte: 0x00BBGGRR, so 0xFF0000 is blue and 0x0000FF red. A value whose top
// byte is 0xFF (or 0x80, as older versions of the library wrote it) names a
// system colour by its index in the low byte; it is resolved to the scheme
// below. Pixels in a Bitmap are 0xAARRGGBB, alpha always 0xFF once painted.
#pragma once

#include <cstdint>

namespace vcl::paint {

using Color = std::uint32_t;  // the class library's TColor value
using Pixel = std::uint32_t;  // 0xAARRGGBB

// Indexes of the system colours (the low byte of a system colour value).
enum SystemColorIndex : std::uint32_t {
  kSysScrollBar = 0,
  kSysBackground = 1,
  kSysActiveCaption = 2,
  kSysInactiveCaption = 3,
  kSysMenu = 4,
  kSysWindow = 5,
  kSysWindowFrame = 6,
  kSysMenuText = 7,
  kSysWindowText = 8,
  kSysCaptionText = 9,
  kSysActiveBorder = 10,
  kSysInactiveBorder = 11,
  kSysAppWorkspace = 12,
  kSysHighlight = 13,
  kSysHighlightText = 14,
  kSysBtnFace = 15,
  kSysBtnShadow = 16,
  kSysGrayText = 17,
  kSysBtnText = 18,
  kSysInactiveCaptionText = 19,
  kSysBtnHighlight = 20,
  kSys3DDkShadow = 21,
  kSys3DLight = 22,
  kSysInfoText = 23,
  kSysInfoBk = 24,
  kSysGradientActiveCaption = 27,
  kSysGradientInactiveCaption = 28,
};

// The value of a system colour as the class library writes it.
constexpr Color SystemColor(SystemColorIndex index) { return 0xFF000000u | index; }

constexpr Pixel MakePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (Pixel(r) << 16) | (Pixel(g) << 8) | b;
}
constexpr std::uint8_t PixelR(Pixel p) { return (p >> 16) & 0xFF; }
constexpr std::uint8_t PixelG(Pixel p) { return (p >> 8) & 0xFF; }
constexpr std::uint8_t PixelB(Pixel p) { return p & 0xFF; }

// A colour value from its red, green and blue parts (the RGB macro).
constexpr Color MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}

// The RGB pixel of a colour value; system colours come from the scheme
// (button face 0xD4D0C8 and so on), an unknown system index gives black.
Pixel ColorToPixel(Color color);

// The colour value of a pixel (alpha dropped).
constexpr Color PixelToColor(Pixel p) { return MakeColor(PixelR(p), PixelG(p), PixelB(p)); }

// a over b with coverage 0..255.
constexpr Pixel BlendPixel(Pixel over, Pixel under, unsigned coverage) {
  unsigned inv = 255 - coverage;
  auto mix = [&](unsigned shift) {
    unsigned v = (((over >> shift) & 0xFF) * coverage + ((under >> shift) & 0xFF) * inv + 127) / 255;
    return Pixel(v) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

}  // namespace vcl::paint
