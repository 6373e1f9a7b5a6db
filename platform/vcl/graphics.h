// Colours, fonts and pictures of the class library.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/classes.h"
#include "vcl/paint/bitmap.h"
#include "vcl/paint/color.h"
#include "vcl/paint/font.h"

namespace vcl {

// A colour value with red in the low byte (0x00BBGGRR): 0xFF0000 is blue,
// 0x0000FF red. Values with the top byte 0xFF name system colours.
using TColor = paint::Color;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clScrollBar = paint::SystemColor(paint::kSysScrollBar);
inline constexpr TColor clBackground = paint::SystemColor(paint::kSysBackground);
inline constexpr TColor clActiveCaption = paint::SystemColor(paint::kSysActiveCaption);
inline constexpr TColor clWindow = paint::SystemColor(paint::kSysWindow);
inline constexpr TColor clWindowFrame = paint::SystemColor(paint::kSysWindowFrame);
inline constexpr TColor clWindowText = paint::SystemColor(paint::kSysWindowText);
inline constexpr TColor clCaptionText = paint::SystemColor(paint::kSysCaptionText);
inline constexpr TColor clHighlight = paint::SystemColor(paint::kSysHighlight);
inline constexpr TColor clHighlightText = paint::SystemColor(paint::kSysHighlightText);
inline constexpr TColor clBtnFace = paint::SystemColor(paint::kSysBtnFace);
inline constexpr TColor clBtnShadow = paint::SystemColor(paint::kSysBtnShadow);
inline constexpr TColor clGrayText = paint::SystemColor(paint::kSysGrayText);
inline constexpr TColor clBtnText = paint::SystemColor(paint::kSysBtnText);
inline constexpr TColor clBtnHighlight = paint::SystemColor(paint::kSysBtnHighlight);
inline constexpr TColor cl3DDkShadow = paint::SystemColor(paint::kSys3DDkShadow);
inline constexpr TColor cl3DLight = paint::SystemColor(paint::kSys3DLight);
inline constexpr TColor clInfoText = paint::SystemColor(paint::kSysInfoText);
inline constexpr TColor clInfoBk = paint::SystemColor(paint::kSysInfoBk);

constexpr TColor RGB(BYTE r, BYTE g, BYTE b) { return paint::MakeColor(r, g, b); }

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
using TFontCharset = BYTE;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset GB2312_CHARSET = 134;

// A font: family name (GBK), Height (negative: character height in pixels,
// as the forms give it; positive: cell height), Size in points at 96 dpi,
// colour and style. A change tells the control that uses it to repaint.
class TFont : public TObject {
 public:
  TFont();

  std::string GetName() const { return name_; }
  void SetName(const std::string& v);
  int GetHeight() const { return height_; }
  void SetHeight(const int& v);
  int GetSize() const;
  void SetSize(const int& v);
  TColor GetColor() const { return color_; }
  void SetColor(const TColor& v);
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(const TFontStyles& v);
  TFontCharset GetCharset() const { return charset_; }
  void SetCharset(const TFontCharset& v);

  Property<TFont, std::string, &TFont::GetName, &TFont::SetName> Name{this};
  Property<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
  Property<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
  Property<TFont, TColor, &TFont::GetColor, &TFont::SetColor> Color{this};
  Property<TFont, TFontStyles, &TFont::GetStyle, &TFont::SetStyle> Style{this};
  Property<TFont, TFontCharset, &TFont::GetCharset, &TFont::SetCharset> Charset{this};

  void Assign(const TFont& other);
  // The font as the painter takes it (character height in pixels).
  paint::Font ToPaintFont() const;

  std::function<void()> OnChange;

 private:
  void Changed();
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

// A picture in memory. TBitmap (a button's glyph) and TPicture (an image's
// picture) are both this.
class TGraphicPicture : public TObject {
 public:
  // Reads a picture file (GBK path; bmp, jpg or jpeg); raises
  // EInvalidGraphic when the file is missing, of another kind or damaged,
  // and keeps the picture it had.
  void LoadFromFile(const std::string& FileName);
  void Assign(const paint::Bitmap& picture);
  void Assign(const TGraphicPicture& other) { Assign(other.bitmap_); }
  void Clear();
  bool Empty() const { return bitmap_.IsEmpty(); }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  const paint::Bitmap& Pixels() const { return bitmap_; }

  std::function<void()> OnChange;

 private:
  void Changed();
  paint::Bitmap bitmap_;
};

class TBitmap : public TGraphicPicture {};
class TPicture : public TGraphicPicture {};

}  // namespace vcl
