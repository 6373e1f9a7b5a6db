// The picture button.
#pragma once

#include "vcl/stdctrls.h"

namespace vcl {

// A push button that shows a picture (its glyph). Margin -1 centres the
// glyph; a Margin of 0 or more puts it that many pixels from the left edge.
// Painting is clipped to the button's window region, if it has one.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner);
  explicit TBitBtn(TWinControl* AParent) : TBitBtn(static_cast<TComponent*>(AParent)) {
    Parent = AParent;
  }

  int GetMargin() const { return margin_; }
  void SetMargin(const int& v);
  Property<TBitBtn, int, &TBitBtn::GetMargin, &TBitBtn::SetMargin> Margin{this};
  TBitmap* const Glyph;

  ~TBitBtn() override;
  void Paint(paint::Canvas& canvas) override;
  // Where the glyph's top left lies, in the button's coordinates.
  TPoint GlyphOrigin() const;

 private:
  int margin_ = -1;
};

}  // namespace vcl
