#include <algorithm>

#include "vcl/paint/font.h"
#include "vcl/paint/style.h"
#include "vcl/stdctrls.h"

namespace vcl {

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Where each character of a GBK text starts (a lead byte takes the byte
// after it along), and the end.
std::vector<int> CharStarts(const std::string& text) {
  std::vector<int> starts;
  std::size_t i = 0;
  while (i < text.size()) {
    starts.push_back(int(i));
    i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  starts.push_back(int(text.size()));
  return starts;
}

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
  SetCursor(crIBeam);
}

void TEdit::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  caret_ = int(text_.size());
  Invalidate();
  Change();
}

void TEdit::Change() {
  if (TNotifyEvent handler = OnChange) handler(this);
}

void TEdit::SetBorderStyle(const TBorderStyle& v) {
  if (border_style_ == v) return;
  border_style_ = v;
  Invalidate();
}

void TEdit::SetSelStart(const int& v) {
  // The caret never stands inside a two-byte character.
  std::vector<int> starts = CharStarts(text_);
  int c = std::clamp(v, 0, int(text_.size()));
  auto it = std::upper_bound(starts.begin(), starts.end(), c);
  caret_ = *(it - 1);
  Invalidate();
}

void TEdit::CharTyped(char& Key) {
  unsigned char b = static_cast<unsigned char>(Key);
  if (!pending_lead_.empty()) {
    std::string ch = pending_lead_ + Key;
    pending_lead_.clear();
    if (!read_only_) InsertTyped(ch);
    return;
  }
  if (IsLeadByte(b)) {
    pending_lead_ = std::string(1, Key);
    return;
  }
  if (b < 0x20 || b == 0x7F || read_only_) return;
  InsertTyped(std::string(1, Key));
}

void TEdit::InsertTyped(const std::string& gbk_char) {
  // What is typed stops at the limit; a character is never split.
  if (max_length_ > 0 && text_.size() + gbk_char.size() > std::size_t(max_length_)) return;
  text_.insert(std::size_t(caret_), gbk_char);
  caret_ += int(gbk_char.size());
  Invalidate();
  Change();
}

void TEdit::KeyDown(WORD& Key, TShiftState) {
  std::vector<int> starts = CharStarts(text_);
  auto at = std::find(starts.begin(), starts.end(), caret_);
  if (at == starts.end()) return;
  switch (Key) {
    case VK_LEFT:
      if (at != starts.begin()) caret_ = *(at - 1);
      break;
    case VK_RIGHT:
      if (at + 1 != starts.end()) caret_ = *(at + 1);
      break;
    case VK_HOME:
      caret_ = 0;
      break;
    case VK_END:
      caret_ = int(text_.size());
      break;
    case VK_BACK:
      if (read_only_ || at == starts.begin()) return;
      text_.erase(std::size_t(*(at - 1)), std::size_t(caret_ - *(at - 1)));
      caret_ = *(at - 1);
      Invalidate();
      Change();
      return;
    case VK_DELETE:
      if (read_only_ || at + 1 == starts.end()) return;
      text_.erase(std::size_t(caret_), std::size_t(*(at + 1) - caret_));
      Invalidate();
      Change();
      return;
    default:
      return;
  }
  Invalidate();
}

void TEdit::DoEnter() {
  pending_lead_.clear();
  TWinControl::DoEnter();
}

void TEdit::DoExit() {
  pending_lead_.clear();
  TWinControl::DoExit();
}

void TEdit::Paint(paint::Canvas& canvas) {
  paint::Rect whole{0, 0, GetWidth(), GetHeight()};
  paint::Rect box = whole;
  if (border_style_ == bsSingle) {
    box = paint::style::EditFrame(canvas, whole, GetCtl3D(), GetColor());
  } else {
    canvas.FillRect(whole, GetColor());
  }
  paint::Font font = Font->ToPaintFont();
  if (!GetEnabled()) font.color = clGrayText;
  paint::Rect text_box{box.left + 1, box.top, box.right - 1, box.bottom};
  paint::TextFormat format;
  format.valign = paint::VAlign::Center;
  canvas.IntersectClipRect(text_box);
  canvas.DrawText(text_box, text_, font, format);
  if (Focused()) {
    int x = text_box.left + paint::MeasureText(font, std::string_view(text_).substr(0, std::size_t(caret_))).width;
    int h = paint::LineHeight(font);
    int top = text_box.top + (text_box.Height() - h) / 2;
    canvas.VLine(x, top, top + h, font.color);
  }
}

}  // namespace vcl
