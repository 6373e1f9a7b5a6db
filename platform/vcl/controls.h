// Controls: TControl (everything on a form), TWinControl (controls with a
// window: they take the focus and keys and hold other controls) and
// TGraphicControl (drawn on their parent: labels, images).
//
// Showing follows the class library: a windowed control's showing state is
// updated only while its parent is showing, so hiding a panel leaves the
// showing state of the controls in it as it last was, and a control whose
// window was never created does not count as showing. Visible is the
// control's own flag.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "vcl/messages.h"
#include "vcl/paint/canvas.h"
#include "vcl/paint/region.h"

namespace vcl {

class TWinControl;
class TCustomForm;

enum TCursor : int {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crNo = -18,
  crHandPoint = -21,
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;  // edits use bsNone and bsSingle

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Accessors behind the properties below.
  TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* const& parent);
  int GetLeft() const { return left_; }
  void SetLeft(const int& v) { SetBounds(v, top_, width_, height_); }
  int GetTop() const { return top_; }
  void SetTop(const int& v) { SetBounds(left_, v, width_, height_); }
  int GetWidth() const { return width_; }
  void SetWidth(const int& v) { SetBounds(left_, top_, v, height_); }
  int GetHeight() const { return height_; }
  void SetHeight(const int& v) { SetBounds(left_, top_, width_, v); }
  int GetClientWidth() const { return ClientRect().Width(); }
  void SetClientWidth(const int& v);
  int GetClientHeight() const { return ClientRect().Height(); }
  void SetClientHeight(const int& v);
  bool GetVisible() const { return visible_; }
  void SetVisible(const bool& v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(const bool& v);
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(const TCursor& v) { cursor_ = v; }
  std::string GetCaption() const { return caption_; }
  void SetCaption(const std::string& v);
  TColor GetColor() const { return color_; }
  void SetColor(const TColor& v);
  bool GetParentFont() const { return parent_font_; }
  void SetParentFont(const bool& v);

  Property<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};
  Property<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
  Property<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
  Property<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
  Property<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
  Property<TControl, int, &TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{this};
  Property<TControl, int, &TControl::GetClientHeight, &TControl::SetClientHeight> ClientHeight{this};
  Property<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
  Property<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
  Property<TControl, TCursor, &TControl::GetCursor, &TControl::SetCursor> Cursor{this};
  // The text a control shows (button, label, group box, check box, form).
  Property<TControl, std::string, &TControl::GetCaption, &TControl::SetCaption> Caption{this};
  Property<TControl, TColor, &TControl::GetColor, &TControl::SetColor> Color{this};
  // When true (the default) the control takes its parent's font when it is
  // placed on it and while its own font is not changed.
  Property<TControl, bool, &TControl::GetParentFont, &TControl::SetParentFont> ParentFont{this};
  TFont* const Font;

  TNotifyEvent OnClick;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  // The control's whole area in its own coordinates, as the painter takes it.
  paint::Rect PaintRect() const { return {0, 0, width_, height_}; }
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Runs the click behaviour and OnClick, as a mouse click on the control.
  virtual void Click();
  // Marks the control's area for repainting in the next paint pass.
  void Invalidate();
  // Paints what is marked at once.
  void Repaint();

  // The form the control lies on, or null.
  TCustomForm* ParentForm() const;
  // The control's top left in its form's client coordinates.
  TPoint FormOrigin() const;
  // Visible, with every parent up to the form visible too (whether the
  // control is drawn when the form is on screen).
  bool VisibleOnForm() const;

  virtual bool IsWindowed() const { return false; }
  virtual TCustomForm* AsForm() { return nullptr; }
  // Whether a point in the control's own coordinates belongs to it for
  // clicks (a window region can cut it down).
  virtual bool HitTest(int x, int y) const;
  // Draws the control; the canvas's origin is the control's top left and
  // its clip is the control's part of the area being repainted.
  virtual void Paint(paint::Canvas& canvas);

 protected:
  virtual void BoundsChanged() {}
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void TextChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  // The area to repaint when the control changes, in its own coordinates.
  virtual TRect PaintArea() const { return ClientRect(); }
  // Runs an event handler; an exception that escapes it goes to the
  // application's default error box and the program goes on.
  static void Guard(TObject* sender, const std::function<void()>& fn);
  void InvalidateFormRect(const TRect& form_rect);

  friend class TWinControl;
  friend class TCustomForm;
  friend class TApplication;

 private:
  void FontTouched();

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TCursor cursor_ = crDefault;
  std::string caption_;
  TColor color_ = clBtnFace;
  bool parent_font_ = true;
  bool font_changing_ = false;
};

// A control drawn on its parent's surface, without a window of its own.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

// A control with a window: it can hold other controls, take the focus and
// receive keys. Its window is created on the first request for Handle, or
// when the form is shown while the control is visible.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  HWND GetHandle() const;
  bool GetShowing() const { return showing_; }
  int GetTabOrder() const { return tab_order_; }
  void SetTabOrder(const int& v);
  bool GetTabStop() const { return tab_stop_; }
  void SetTabStop(const bool& v) { tab_stop_ = v; }
  bool GetCtl3D() const { return ctl3d_; }
  void SetCtl3D(const bool& v);
  int GetControlCount() const { return int(children_.size()); }

  ReadOnlyProperty<TWinControl, HWND, &TWinControl::GetHandle> Handle{this};
  ReadOnlyProperty<TWinControl, bool, &TWinControl::GetShowing> Showing{this};
  // Position in the parent's tab order; controls are visited in the order of
  // these numbers (equal numbers in the order the controls were placed).
  Property<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{this};
  Property<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{this};
  Property<TWinControl, bool, &TWinControl::GetCtl3D, &TWinControl::SetCtl3D> Ctl3D{this};
  ReadOnlyProperty<TWinControl, int, &TWinControl::GetControlCount> ControlCount{this};
  TControl* Controls(int index) const { return children_.at(std::size_t(index)); }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  bool HandleAllocated() const { return handle_ != nullptr; }
  // Visible and enabled, with every parent up to (not including) the form.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Gives the control the keyboard focus; raises vcl::Exception when it
  // cannot take it (hidden or disabled).
  void SetFocus();

  // The window procedure: every message to the control's window passes here.
  // A form that handles its own messages (WM_HOTKEY, say) overrides it and
  // passes the rest on to the base class.
  virtual void WndProc(TMessage& Message);
  // Sends a message straight to the window procedure and returns its result.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  bool IsWindowed() const override { return true; }
  bool HitTest(int x, int y) const override;

  // The window region set by SetWindowRgn, in the control's coordinates.
  const paint::Region* WindowRegion() const { return region_.get(); }
  void SetWindowRegion(std::unique_ptr<paint::Region> region);

  // The children in the order they are drawn (and hit-tested, last on top).
  const std::vector<TControl*>& Children() const { return children_; }
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;

 protected:
  // Key handling of the control itself, after OnKeyDown left the key.
  virtual void KeyDown(WORD& Key, TShiftState Shift) {}
  virtual void KeyUp(WORD& Key, TShiftState Shift) {}
  // A typed character (GBK byte) after OnKeyPress left it.
  virtual void CharTyped(char& Key) {}
  virtual void DoEnter();
  virtual void DoExit();
  // Whether a click on the control gives it the focus.
  virtual bool FocusOnClick() const { return false; }
  virtual void CreateWnd() {}
  // Showing has just changed.
  virtual void ShowingChanged() { Invalidate(); }
  // The mouse went down (true) or up (false) on the control itself.
  virtual void PressedChanged(bool down) {}
  // Keys the control takes before OnKeyDown sees them (Enter on a button);
  // true when it took the key.
  virtual bool DialogKey(WORD key) { return false; }
  void VisibleChanged() override;
  void EnabledChanged() override;
  void FontChanged() override;
  // Recomputes Showing as the class library does, recursing into children
  // while the control shows.
  void UpdateShowing();
  // Updates Showing when every parent up to the form shows.
  void UpdateControlState();
  // The topmost visible, enabled graphic child at a point of the client.
  TControl* GraphicChildAt(int x, int y) const;

  friend class TControl;
  friend class TCustomForm;
  friend class TApplication;

 private:
  void InsertChild(TControl* c);
  void RemoveChild(TControl* c);
  void HandleMouse(TMessage& Message);
  void HandleKey(TMessage& Message);
  void RemoveFocusFromInside();

  std::vector<TControl*> children_;
  mutable HWND handle_ = nullptr;
  bool showing_ = false;
  int tab_order_ = 0;
  long tab_serial_ = 0;
  bool tab_stop_ = false;
  bool ctl3d_ = true;
  std::unique_ptr<paint::Region> region_;
  TControl* pressed_ = nullptr;  // the control a mouse button went down on
};

}  // namespace vcl
