// The modal message boxes: ShowMessage, Application->MessageBox and the
// default error box. Each box is a small form of its own with the text, an
// icon and its buttons; it runs a nested message loop until a button is
// pressed, and timers and hot keys go on meanwhile, and clicks on the other
// forms too unless the application's boxes disable them.
#include <algorithm>

#include "text/gbk.h"
#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/live.h"
#include "vcl/paint/font.h"
#include "vcl/stdctrls.h"

namespace vcl {

namespace {

// The icon of a box, drawn in the classic colours.
class TBoxIcon : public TGraphicControl {
 public:
  TBoxIcon(TComponent* owner, UINT icon) : TGraphicControl(owner), icon_(icon) {}

  void Paint(paint::Canvas& canvas) override {
    const int size = 32;
    TColor face = icon_ == MB_ICONSTOP ? RGB(0xD0, 0x20, 0x20)
                  : icon_ == MB_ICONEXCLAMATION ? RGB(0xF0, 0xC0, 0x20)
                                                : RGB(0x20, 0x50, 0xD0);
    // A filled disc (a triangle for the warning), then its sign in white.
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
        bool inside = icon_ == MB_ICONEXCLAMATION
                          ? (y >= 2 && std::abs(dx) <= (y - 2) * 0.55 + 0.5)
                          : dx * dx + dy * dy <= (size / 2.0 - 1) * (size / 2.0 - 1);
        if (inside) canvas.SetPixel(x, y, face);
      }
    }
    const char* sign = icon_ == MB_ICONSTOP ? "X" : icon_ == MB_ICONEXCLAMATION ? "!"
                       : icon_ == MB_ICONQUESTION ? "?" : "i";
    paint::Font font;
    font.name = "Arial";
    font.height = 20;
    font.bold = true;
    font.color = icon_ == MB_ICONEXCLAMATION ? clBlack : clWhite;
    paint::TextFormat format;
    format.align = paint::Align::Center;
    format.valign = paint::VAlign::Center;
    canvas.DrawText({0, icon_ == MB_ICONEXCLAMATION ? 6 : 0, size, size}, sign, font, format);
  }

 private:
  UINT icon_;
};

struct ButtonSpec {
  const char* caption;
  int result;
};

std::vector<ButtonSpec> ButtonsOf(UINT flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{"确定", IDOK}, {"取消", IDCANCEL}};
    case MB_YESNO: return {{"是(&Y)", IDYES}, {"否(&N)", IDNO}};
    default: return {{"确定", IDOK}};
  }
}

}  // namespace

void ModalBox::Press(int result) {
  if (result_ == 0) result_ = result == 0 ? IDOK : result;
}

int ModalBox::DefaultResult() const {
  switch (Flags & 0x0F) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

ModalBox* TApplication::CurrentModalBox() const {
  for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) {
    if ((*it)->IsOpen()) return it->get();
  }
  return nullptr;
}

TForm* TApplication::BuildBoxForm(ModalBox& box) {
  auto* form = new TForm(nullptr);
  form->modal_box_ = true;
  form->BorderStyle = bsDialog;
  form->BorderIcons = TBorderIcons{biSystemMenu};
  form->Position = poScreenCenter;
  form->FormStyle = fsStayOnTop;
  form->Caption = box.Caption;
  // The texts of the box are Chinese: the box uses the system's Song face.
  form->Font->Name = text::Utf8ToGbk("宋体");
  form->Font->Height = -12;
  form->Font->Color = clWindowText;

  const int margin = 16;
  int icon_width = box.Icon() ? 32 + 12 : 0;
  paint::TextSize text = paint::MeasureText(form->Font->ToPaintFont(), box.Text);
  std::vector<ButtonSpec> buttons = ButtonsOf(box.Flags);
  const int button_w = 75, button_h = 23, gap = 8;
  int buttons_w = int(buttons.size()) * button_w + int(buttons.size() - 1) * gap;
  int client_w = std::max({margin * 2 + icon_width + text.width, margin * 2 + buttons_w, 120});
  int content_h = std::max(box.Icon() ? 32 : 0, text.height);
  int client_h = margin + content_h + margin + button_h + 12;
  form->ClientWidth = client_w;
  form->ClientHeight = client_h;

  if (box.Icon()) {
    auto* icon = new TBoxIcon(form, box.Icon());
    icon->Parent = form;
    icon->SetBounds(margin, margin, 32, 32);
  }
  auto* label = new TLabel(form);
  label->Parent = form;
  label->AutoSize = false;
  label->Caption = box.Text;
  label->SetBounds(margin + icon_width, margin + (content_h - text.height) / 2, text.width + 1,
                   text.height);

  int x = (client_w - buttons_w) / 2;
  int y = margin + content_h + margin;
  ModalBox* target = &box;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* b = new TButton(form);
    b->Parent = form;
    b->Caption = text::Utf8ToGbk(buttons[i].caption);
    b->SetBounds(x, y, button_w, button_h);
    b->TabOrder = int(i);
    int result = buttons[i].result;
    b->OnClick = [target, result](TObject*) { target->Press(result); };
    x += button_w + gap;
  }
  // Closing the box's window is its Cancel (or OK).
  form->OnCloseQuery = [target](TObject*, bool& can_close) {
    target->Press(target->DefaultResult());
    can_close = false;
  };
  return form;
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  auto owned = std::make_unique<ModalBox>();
  ModalBox& box = *owned;
  box.Caption = Caption;
  box.Text = Text;
  box.Flags = Flags;
  boxes_.push_back(std::move(owned));
  TCustomForm* previous = active_form_;
  TForm* form = BuildBoxForm(box);
  box.form_ = form;
  form->Show();
  // The first button has the focus, so Enter presses it.
  form->SelectNext(nullptr, true, true);

  ++loop_depth_;
  if (OnModalBoxOpened) {
    try {
      OnModalBoxOpened(box);
    } catch (...) {
      HandleException(this);
    }
  }
  Backend& backend = CurrentBackend();
  while (box.IsOpen() && !terminated_) {
    backend.WaitEvents(0);
    TMsg m;
    if (PeekMessage(m)) {
      DispatchOne(m);
      continue;
    }
    if (!box.IsOpen()) break;
    if (!Wait()) {
      // Nothing can ever press the box (a test clock with nothing left).
      box.unattended_ = true;
      box.Press(box.DefaultResult());
    }
  }
  --loop_depth_;
  if (box.IsOpen()) box.Press(box.DefaultResult());
  if (OnModalBoxClosed) OnModalBoxClosed(box);
  int result = box.Result();

  box.form_ = nullptr;
  if (live::Alive(form)) delete form;
  boxes_.erase(std::find_if(boxes_.begin(), boxes_.end(), [&](const auto& b) { return b.get() == &box; }));
  if (previous && live::Alive(previous) && previous->GetShowing()) {
    active_form_ = nullptr;
    SetActiveForm(previous);
  }
  return result;
}

void TApplication::ShowException(const std::exception& E) {
  const auto* vcl_exception = dynamic_cast<const Exception*>(&E);
  MessageBox(vcl_exception ? vcl_exception->Message() : std::string(E.what()), GetTitle(),
             MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(TObject*) {
  std::string message;
  try {
    throw;
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    // An exception of no known kind is shown with an empty message.
  }
  MessageBox(message, GetTitle(), MB_OK | MB_ICONSTOP);
}

void ShowMessage(const std::string& Msg) { Application->MessageBox(Msg, Application->Title, MB_OK); }

}  // namespace vcl
