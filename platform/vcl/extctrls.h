// Panels, images and the timer.
#pragma once

#include <cstdint>
#include <functional>

#include "vcl/controls.h"

namespace vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A panel: a raised (or lowered, or flat) area holding other controls.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  explicit TPanel(TWinControl* AParent) : TPanel(static_cast<TComponent*>(AParent)) { Parent = AParent; }

  TBevelCut GetBevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(const TBevelCut& v);
  TBevelCut GetBevelInner() const { return bevel_inner_; }
  void SetBevelInner(const TBevelCut& v);
  Property<TPanel, TBevelCut, &TPanel::GetBevelOuter, &TPanel::SetBevelOuter> BevelOuter{this};
  Property<TPanel, TBevelCut, &TPanel::GetBevelInner, &TPanel::SetBevelInner> BevelInner{this};

  void Paint(paint::Canvas& canvas) override;

 private:
  TBevelCut bevel_outer_ = bvRaised;
  TBevelCut bevel_inner_ = bvNone;
};

// A picture on its parent. Stretch scales the picture to the image's size
// (its aspect ratio not kept); otherwise it is drawn at its own size from
// the top left. An image without a picture draws nothing and still takes
// clicks: a transparent click area.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  explicit TImage(TWinControl* AParent) : TImage(static_cast<TComponent*>(AParent)) { Parent = AParent; }
  ~TImage() override;

  bool GetStretch() const { return stretch_; }
  void SetStretch(const bool& v);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(const bool& v);
  bool GetCenter() const { return center_; }
  void SetCenter(const bool& v);
  Property<TImage, bool, &TImage::GetStretch, &TImage::SetStretch> Stretch{this};
  Property<TImage, bool, &TImage::GetTransparent, &TImage::SetTransparent> Transparent{this};
  Property<TImage, bool, &TImage::GetCenter, &TImage::SetCenter> Center{this};
  TPicture* const Picture;

  void Paint(paint::Canvas& canvas) override;

 private:
  bool stretch_ = false;
  bool transparent_ = false;
  bool center_ = false;
};

// A timer. It runs from the moment it is created while Enabled (the
// default) and Interval (default 1000 ms) is above 0; each tick arrives as a
// WM_TIMER message through the application's queue and runs OnTimer.
// Changing Interval or Enabled starts the count again.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  unsigned GetInterval() const { return interval_; }
  void SetInterval(const unsigned& v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(const bool& v);
  Property<TTimer, unsigned, &TTimer::GetInterval, &TTimer::SetInterval> Interval{this};
  Property<TTimer, bool, &TTimer::GetEnabled, &TTimer::SetEnabled> Enabled{this};

  TNotifyEvent OnTimer;

  // The timer's window (WM_TIMER messages carry it).
  HWND Handle() const { return handle_; }
  // Runs OnTimer (the dispatch of a WM_TIMER message for this timer).
  void Timer();

 private:
  void Restart();
  HWND handle_ = nullptr;
  unsigned interval_ = 1000;
  bool enabled_ = true;
};

}  // namespace vcl
