// A small program with a form, for the tests of the real window: it logs
// what reaches its controls, one event a line, to the file given first.
//   sdl_probe LOG                  run under the backend the environment picks
//   sdl_probe LOG --snapshot PNG [N]  paint the form headless and save it
//                                  (its label scrolled N times)
//   sdl_probe LOG --scroll N       after "shown", a timer scrolls the
//                                  label's caption one character N times,
//                                  as the room client's message line
//   sdl_probe LOG --hotkey VK      also register VK as hot key 7
//   sdl_probe LOG --stray-x-error ERR  before "shown", make requests on a
//                                  window that is gone (stderr to ERR)
//   sdl_probe LOG --box MODE       the button opens a box once; its
//                                  boxes disable the form (MODE "disable")
//                                  or not ("keep")
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/gbk.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

void ProvokeStrayXErrors();

namespace {

std::FILE* g_log = nullptr;

void Log(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

class ProbeForm : public TForm {
 public:
  explicit ProbeForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    WindowState = wsMaximized;
    ClientWidth = 800;
    ClientHeight = 600;
    Color = 0x703010;
    label = new TLabel(this);
    label->Parent = this;
    label->SetBounds(40, 20, 500, 30);
    label->Font->Name = "宋体";
    label->Font->Height = -24;
    label->Font->Color = 0xFFFFFF;
    label->Caption = "欢迎使用澄舟KTV视频点播系统";
    button = new TButton(this);
    button->Parent = this;
    button->SetBounds(40, 80, 120, 40);
    button->Caption = "确 定";
    button->Cursor = crHandPoint;
    button->OnClick = [](TObject*) { Log("click"); };
    edit = new TEdit(this);
    edit->Parent = this;
    edit->SetBounds(40, 150, 200, 24);
    edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) { Log("key " + std::to_string(key)); };
    edit->OnChange = [this](TObject*) { Log("text " + text::GbkToUtf8(edit->Text())); };
  }

  void WndProc(TMessage& message) override {
    if (message.Msg == WM_HOTKEY) {
      Log("hotkey " + std::to_string(message.WParam));
      return;
    }
    TForm::WndProc(message);
  }

  TLabel* label;
  TButton* button;
  TEdit* edit;
};

// The first character moves to the end, as on the room client's message line.
void ScrollCaption(TLabel* label) {
  std::u16string caption = text::GbkToUtf16(label->Caption());
  if (!caption.empty()) caption = caption.substr(1) + caption.front();
  label->Caption = text::Utf16ToGbk(caption);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_log = std::fopen(argv[1], "w");
  if (!g_log) return 2;
  std::string mode = argc >= 4 ? argv[2] : "";
  Application->Initialize();
  ProbeForm* form = nullptr;
  Application->CreateForm(form);
  if (mode == "--snapshot") {
    form->Show();
    form->edit->SetFocus();
    for (int i = argc >= 5 ? std::atoi(argv[4]) : 0; i > 0; --i) ScrollCaption(form->label);
    test::WriteSnapshotPng(form, argv[3]);
    return 0;
  }
  if (mode == "--hotkey") Log("registered " + std::to_string(RegisterHotKey(form->Handle, 7, 0, std::atoi(argv[3]))));
  if (mode == "--stray-x-error" && !std::freopen(argv[3], "w", stderr)) return 2;
  if (mode == "--box") {
    Application->ModalBoxesDisableForms = std::string(argv[3]) == "disable";
    Application->OnModalBoxOpened = [](ModalBox&) { Log("box up"); };
    Application->OnModalBoxClosed = [](const ModalBox&) { Log("box closed"); };
    form->button->OnClick = [](TObject*) {
      static int clicks = 0;
      Log("click");
      if (clicks++ == 0) ShowMessage("box");
    };
  }
  int scrolls = mode == "--scroll" ? std::atoi(argv[3]) : 0;
  TTimer* scroll = new TTimer(form);
  scroll->Enabled = false;
  scroll->Interval = 30;
  scroll->OnTimer = [form, scroll, &scrolls](TObject*) {
    ScrollCaption(form->label);
    if (--scrolls > 0) return;
    scroll->Enabled = false;
    Log("scrolled");
  };
  form->OnShow = [form, mode, scroll, scrolls](TObject*) {
    form->edit->SetFocus();
    if (mode == "--stray-x-error") ProvokeStrayXErrors();
    if (scrolls > 0) scroll->Enabled = true;
    Log("shown");
  };
  Application->Run();
  Log("closed");
  return 0;
}

// Xlib's names clash with the class library's, so its header comes last.
#include <X11/Xlib.h>

// Events sent to a window that was destroyed a moment ago fail with
// BadWindow, as a window manager's or a closed box's window can.
void ProvokeStrayXErrors() {
  ::Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return;
  ::Window gone = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(dpy, gone);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  for (int i = 0; i < 3; ++i) XSendEvent(dpy, gone, False, NoEventMask, &event);
  XSync(dpy, False);
  XCloseDisplay(dpy);
}
