// The standard controls: push button, edit, check box, group box, label.
#pragma once

#include <string>

#include "vcl/controls.h"

namespace vcl {

// A push button. Enter while it has the focus clicks it.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  explicit TButton(TWinControl* AParent) : TButton(static_cast<TComponent*>(AParent)) {
    Parent = AParent;
  }

  void Click() override;
  void Paint(paint::Canvas& canvas) override;

  // Whether the mouse holds the button down (drawn pressed).
  bool Down() const { return down_; }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  bool FocusOnClick() const override { return true; }
  bool DialogKey(WORD key) override;
  void PressedChanged(bool down) override;
  void DoEnter() override;
  void DoExit() override;

  bool down_ = false;
};

// A single-line edit. Typing inserts at the caret; ReadOnly stops typing
// (but not setting Text); MaxLength limits what can be typed, in bytes of
// GBK text (0: no limit), and never cuts a text set by code. OnChange runs
// only when the text really changes.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  explicit TEdit(TWinControl* AParent) : TEdit(static_cast<TComponent*>(AParent)) { Parent = AParent; }

  std::string GetText() const { return text_; }
  void SetText(const std::string& v);
  bool GetReadOnly() const { return read_only_; }
  void SetReadOnly(const bool& v) { read_only_ = v; }
  int GetMaxLength() const { return max_length_; }
  void SetMaxLength(const int& v) { max_length_ = v < 0 ? 0 : v; }
  TBorderStyle GetBorderStyle() const { return border_style_; }
  void SetBorderStyle(const TBorderStyle& v);
  bool GetAutoSize() const { return auto_size_; }
  void SetAutoSize(const bool& v) { auto_size_ = v; }
  int GetSelStart() const { return caret_; }
  void SetSelStart(const int& v);

  Property<TEdit, std::string, &TEdit::GetText, &TEdit::SetText> Text{this};
  Property<TEdit, bool, &TEdit::GetReadOnly, &TEdit::SetReadOnly> ReadOnly{this};
  Property<TEdit, int, &TEdit::GetMaxLength, &TEdit::SetMaxLength> MaxLength{this};
  Property<TEdit, TBorderStyle, &TEdit::GetBorderStyle, &TEdit::SetBorderStyle> BorderStyle{this};
  // Kept for the forms' sake; an edit keeps the height it is given.
  Property<TEdit, bool, &TEdit::GetAutoSize, &TEdit::SetAutoSize> AutoSize{this};
  // The caret's place, as a byte offset into the text.
  Property<TEdit, int, &TEdit::GetSelStart, &TEdit::SetSelStart> SelStart{this};

  TNotifyEvent OnChange;

  void Clear() { SetText(""); }
  void Paint(paint::Canvas& canvas) override;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void CharTyped(char& Key) override;
  bool FocusOnClick() const override { return true; }
  void DoEnter() override;
  void DoExit() override;

 private:
  void Change();
  void InsertTyped(const std::string& gbk_char);

  std::string text_;
  bool read_only_ = false;
  int max_length_ = 0;
  TBorderStyle border_style_ = bsSingle;
  bool auto_size_ = true;
  int caret_ = 0;
  std::string pending_lead_;  // first byte of a two-byte character being typed
};

// A check box; a click (or Space while focused) toggles Checked, then runs
// OnClick. Setting Checked in code runs OnClick too, as in the class library.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  explicit TCheckBox(TWinControl* AParent) : TCheckBox(static_cast<TComponent*>(AParent)) {
    Parent = AParent;
  }

  bool GetChecked() const { return checked_; }
  void SetChecked(const bool& v);
  Property<TCheckBox, bool, &TCheckBox::GetChecked, &TCheckBox::SetChecked> Checked{this};

  void Click() override;
  void Paint(paint::Canvas& canvas) override;

 protected:
  void KeyUp(WORD& Key, TShiftState Shift) override;
  bool FocusOnClick() const override { return true; }
  void DoEnter() override;
  void DoExit() override;

 private:
  bool checked_ = false;
};

// A group box: a frame with a caption around other controls.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  explicit TGroupBox(TWinControl* AParent) : TGroupBox(static_cast<TComponent*>(AParent)) {
    Parent = AParent;
  }
  void Paint(paint::Canvas& canvas) override;
};

// A label. With AutoSize (the default) it takes the size of its caption;
// with AutoSize off it keeps its size and its text is cut at its edges.
// A transparent label draws only its text over what lies beneath.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  explicit TLabel(TWinControl* AParent) : TLabel(static_cast<TComponent*>(AParent)) { Parent = AParent; }

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(const TAlignment& v);
  bool GetAutoSize() const { return auto_size_; }
  void SetAutoSize(const bool& v);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(const bool& v);

  Property<TLabel, TAlignment, &TLabel::GetAlignment, &TLabel::SetAlignment> Alignment{this};
  Property<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};
  Property<TLabel, bool, &TLabel::GetTransparent, &TLabel::SetTransparent> Transparent{this};

  void Paint(paint::Canvas& canvas) override;

 protected:
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustSize();
  TAlignment alignment_ = taLeftJustify;
  bool auto_size_ = true;
  bool transparent_ = false;
};

}  // namespace vcl
