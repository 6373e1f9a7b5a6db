// Panel, image and timer.
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/paint/style.h"

namespace vcl {

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelOuter(const TBevelCut& v) {
  if (bevel_outer_ == v) return;
  bevel_outer_ = v;
  Invalidate();
}

void TPanel::SetBevelInner(const TBevelCut& v) {
  if (bevel_inner_ == v) return;
  bevel_inner_ = v;
  Invalidate();
}

void TPanel::Paint(paint::Canvas& canvas) {
  paint::Rect r = PaintRect();
  if (bevel_outer_ == bvRaised || bevel_outer_ == bvLowered) {
    paint::style::Panel(canvas, r, GetColor(),
                        bevel_outer_ == bvRaised ? paint::style::Bevel::Raised : paint::style::Bevel::Lowered);
    r = r.Inflate(-1, -1);
  } else {
    canvas.FillRect(r, GetColor());
  }
  if (bevel_inner_ == bvRaised || bevel_inner_ == bvLowered) {
    paint::style::Frame3D(canvas, r,
                          bevel_inner_ == bvRaised ? paint::style::Bevel::Raised : paint::style::Bevel::Lowered);
  }
  if (!GetCaption().empty()) {
    paint::TextFormat format;
    format.align = paint::Align::Center;
    format.valign = paint::VAlign::Center;
    canvas.DrawText(r, GetCaption(), Font->ToPaintFont(), format);
  }
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), Picture(new TPicture) {
  SetBounds(0, 0, 105, 105);
  Picture->OnChange = [this] { Invalidate(); };
}

TImage::~TImage() { delete Picture; }

void TImage::SetStretch(const bool& v) {
  if (stretch_ == v) return;
  stretch_ = v;
  Invalidate();
}

void TImage::SetTransparent(const bool& v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TImage::SetCenter(const bool& v) {
  if (center_ == v) return;
  center_ = v;
  Invalidate();
}

void TImage::Paint(paint::Canvas& canvas) {
  const paint::Bitmap& picture = Picture->Pixels();
  if (picture.IsEmpty()) return;
  if (stretch_) {
    canvas.StretchBitmap(PaintRect(), picture);
    return;
  }
  int x = center_ ? (GetWidth() - picture.Width()) / 2 : 0;
  int y = center_ ? (GetHeight() - picture.Height()) / 2 : 0;
  std::optional<TColor> key;
  // A transparent picture leaves out the colour of its bottom-left pixel.
  if (transparent_) key = paint::PixelToColor(picture.At(0, picture.Height() - 1));
  canvas.DrawBitmap(x, y, picture, key);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  handle_ = Application->AllocateHandle(this, true);
  Application->TimerChanged(this);
}

TTimer::~TTimer() {
  Application->TimerGone(this);
  Application->ReleaseHandle(handle_);
}

void TTimer::SetInterval(const unsigned& v) {
  if (interval_ == v) return;
  interval_ = v;
  Application->TimerChanged(this);
}

void TTimer::SetEnabled(const bool& v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Application->TimerChanged(this);
}

void TTimer::Timer() {
  if (!enabled_) return;
  if (TNotifyEvent handler = OnTimer) handler(this);
}

}  // namespace vcl
