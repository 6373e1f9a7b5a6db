#include "vcl/paint/color.h"

namespace vcl::paint {

namespace {

// The classic Windows scheme, which the forms were designed against.
Pixel SystemPixel(std::uint32_t index) {
  switch (index) {
    case kSysScrollBar: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysBackground: return MakePixel(0x3A, 0x6E, 0xA5);
    case kSysActiveCaption: return MakePixel(0x0A, 0x24, 0x6A);
    case kSysInactiveCaption: return MakePixel(0x80, 0x80, 0x80);
    case kSysMenu: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysWindow: return MakePixel(0xFF, 0xFF, 0xFF);
    case kSysWindowFrame: return MakePixel(0x00, 0x00, 0x00);
    case kSysMenuText: return MakePixel(0x00, 0x00, 0x00);
    case kSysWindowText: return MakePixel(0x00, 0x00, 0x00);
    case kSysCaptionText: return MakePixel(0xFF, 0xFF, 0xFF);
    case kSysActiveBorder: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysInactiveBorder: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysAppWorkspace: return MakePixel(0x80, 0x80, 0x80);
    case kSysHighlight: return MakePixel(0x0A, 0x24, 0x6A);
    case kSysHighlightText: return MakePixel(0xFF, 0xFF, 0xFF);
    case kSysBtnFace: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysBtnShadow: return MakePixel(0x80, 0x80, 0x80);
    case kSysGrayText: return MakePixel(0x80, 0x80, 0x80);
    case kSysBtnText: return MakePixel(0x00, 0x00, 0x00);
    case kSysInactiveCaptionText: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysBtnHighlight: return MakePixel(0xFF, 0xFF, 0xFF);
    case kSys3DDkShadow: return MakePixel(0x40, 0x40, 0x40);
    case kSys3DLight: return MakePixel(0xD4, 0xD0, 0xC8);
    case kSysInfoText: return MakePixel(0x00, 0x00, 0x00);
    case kSysInfoBk: return MakePixel(0xFF, 0xFF, 0xE1);
    case kSysGradientActiveCaption: return MakePixel(0xA6, 0xCA, 0xF0);
    case kSysGradientInactiveCaption: return MakePixel(0xC0, 0xC0, 0xC0);
    default: return MakePixel(0, 0, 0);
  }
}

}  // namespace

Pixel ColorToPixel(Color color) {
  std::uint32_t top = color >> 24;
  if (top == 0xFF || top == 0x80) return SystemPixel(color & 0xFF);
  return MakePixel(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace vcl::paint
