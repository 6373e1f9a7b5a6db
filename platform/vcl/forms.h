// Forms, the application object and its message loop, and the modal
// message boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/paint/bitmap.h"
#include "vcl/sysutils.h"

namespace vcl {

class TApplication;
class Backend;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };

// A top-level window with the controls on it. A program's form is a class
// derived from TForm whose constructor builds its controls; created through
// Application->CreateForm, its OnCreate runs once the constructor is done.
//
// Messages to the form's window (WM_HOTKEY among them) pass through the
// virtual WndProc: a form that handles one overrides WndProc and hands the
// rest to TCustomForm::WndProc.
class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  TFormBorderStyle GetBorderStyle() const { return border_style_; }
  void SetBorderStyle(const TFormBorderStyle& v);
  TBorderIcons GetBorderIcons() const { return border_icons_; }
  void SetBorderIcons(const TBorderIcons& v);
  TFormStyle GetFormStyle() const { return form_style_; }
  void SetFormStyle(const TFormStyle& v);
  TWindowState GetWindowState() const { return window_state_; }
  void SetWindowState(const TWindowState& v);
  TPosition GetPosition() const { return position_; }
  void SetPosition(const TPosition& v) { position_ = v; }
  bool GetDoubleBuffered() const { return double_buffered_; }
  void SetDoubleBuffered(const bool& v) { double_buffered_ = v; }
  TWinControl* GetActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* const& v);

  Property<TCustomForm, TFormBorderStyle, &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle>
      BorderStyle{this};
  Property<TCustomForm, TBorderIcons, &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons>
      BorderIcons{this};
  Property<TCustomForm, TFormStyle, &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle> FormStyle{this};
  Property<TCustomForm, TWindowState, &TCustomForm::GetWindowState, &TCustomForm::SetWindowState>
      WindowState{this};
  Property<TCustomForm, TPosition, &TCustomForm::GetPosition, &TCustomForm::SetPosition> Position{this};
  // The form always paints into its own frame first and shows only what
  // changed; the flag is kept for the forms that set it.
  Property<TCustomForm, bool, &TCustomForm::GetDoubleBuffered, &TCustomForm::SetDoubleBuffered>
      DoubleBuffered{this};
  // The control that has (or gets, when the form becomes active) the focus.
  Property<TCustomForm, TWinControl*, &TCustomForm::GetActiveControl, &TCustomForm::SetActiveControl>
      ActiveControl{this};

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnClose;
  TNotifyEvent OnDestroy;

  // Shows the form: creates the windows of its visible controls, runs
  // OnShow, puts it on screen and makes it the active form.
  void Show();
  void Hide();
  // Asks the form to close: OnCloseQuery may refuse; otherwise the form is
  // hidden, and closing the main form ends the application's Run.
  void Close();
  bool CloseQuery();
  // Runs OnCreate once (Application->CreateForm calls it).
  void DoCreate();

  // Moves the focus to the next (or previous) control in tab order that has
  // a tab stop (when checkTabStop) and can take the focus, wrapping around.
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
  // Every windowed control of the form in tab order, depth first.
  std::vector<TWinControl*> TabOrderList() const;

  void WndProc(TMessage& Message) override;

  // Painting: the form's frame (client size), the areas waiting to be
  // repainted, and the pass that repaints them and hands them on to the
  // backend.
  const paint::Bitmap& Frame() const { return frame_; }
  void InvalidateArea(const TRect& r);
  void PaintPending();
  const std::vector<TRect>& PendingAreas() const { return dirty_; }
  // The topmost control that takes a click at a point of the client area,
  // or null (a disabled or hidden control takes none).
  TControl* ControlAtPoint(int x, int y) const;

  void Paint(paint::Canvas& canvas) override;
  TCustomForm* AsForm() override { return this; }
  TRect ClientRect() const override;
  // Whether the window has a system menu (and so closes on Alt+F4).
  bool HasSystemMenu() const;
  bool OnScreen() const { return on_screen_; }
  // How the window looks, for the backend.
  WindowSpec Spec() const;

 protected:
  void VisibleChanged() override;
  void ShowingChanged() override;
  void BoundsChanged() override;
  void TextChanged() override;
  void CreateWnd() override;

 private:
  friend class TApplication;
  friend class TWinControl;
  void PlaceOnScreen();
  void SpecChanged();

  TFormBorderStyle border_style_ = bsSizeable;
  TBorderIcons border_icons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle form_style_ = fsNormal;
  TWindowState window_state_ = wsNormal;
  TPosition position_ = poDesigned;
  bool double_buffered_ = false;
  bool modal_box_ = false;
  TWinControl* active_control_ = nullptr;
  bool created_ = false;
  bool on_screen_ = false;
  paint::Bitmap frame_;
  std::vector<TRect> dirty_;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// Message box flags and results (as Windows numbers them).
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A message box that is up: what it says and how it was closed. The box is
// a small form of its own; its nested message loop runs until a button of
// it is pressed (Press).
class ModalBox {
 public:
  std::string Caption;  // GBK
  std::string Text;     // GBK
  UINT Flags = MB_OK;
  UINT Icon() const { return Flags & 0xF0; }
  bool IsOpen() const { return result_ == 0; }
  int Result() const { return result_; }
  // Closes the box as if the button with that result were pressed.
  void Press(int result = IDOK);
  TForm* Form() const { return form_; }
  // The result a box takes when it is closed without a button: its Cancel
  // or No button, or OK when it has only that.
  int DefaultResult() const;
  // Set when the box was closed because the test clock had nothing left to
  // do (see vcl/testing.h).
  bool Unattended() const { return unattended_; }

 private:
  friend class TApplication;
  int result_ = 0;
  bool unattended_ = false;
  TForm* form_ = nullptr;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  std::string GetTitle() const;
  void SetTitle(const std::string& v) { title_ = v; title_set_ = true; }
  std::string GetExeName() const;
  TForm* GetMainForm() const { return main_form_; }
  bool GetTerminated() const { return terminated_; }

  // The caption of message boxes; without one set, the program file's name
  // without its extension.
  Property<TApplication, std::string, &TApplication::GetTitle, &TApplication::SetTitle> Title{this};
  // The full path of the running program (GBK).
  ReadOnlyProperty<TApplication, std::string, &TApplication::GetExeName> ExeName{this};
  ReadOnlyProperty<TApplication, TForm*, &TApplication::GetMainForm> MainForm{this};
  ReadOnlyProperty<TApplication, bool, &TApplication::GetTerminated> Terminated{this};
  // A PNG picture (GBK path) shown as the icon of the program's windows, as
  // the program's icon resource is on the room PCs; empty: no icon.
  std::string IconFile;

  // Sees every message taken from the queue before it is dispatched; a
  // message it marks handled is dropped.
  TMessageEvent OnMessage;

  // Whether a modal box disables the application's other forms while it is
  // up: their clicks, keys and close requests are then dropped, and only the
  // box on top takes input. Without it (the default) a box takes the
  // keyboard and the other forms go on taking clicks. Timers, hot keys and
  // posted messages run in a box's loop either way.
  bool ModalBoxesDisableForms = false;

  void Initialize();
  // Creates a form owned by the application and runs its OnCreate; the
  // first form created is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    AdoptForm(Reference);
  }
  // Shows the main form and runs the message loop until it has closed (or
  // Terminate was called).
  void Run();
  // Dispatches every message waiting, without waiting for more.
  void ProcessMessages();
  // As ProcessMessages, but never counted as a busy wait (test helpers).
  void DispatchPending();
  // Sleeps until a message waits (input, a posted message, a timer that
  // falls due) or timeout_ms has passed, and dispatches nothing: a handler
  // that waits for a time calls it between ProcessMessages, so that it
  // answers the user without keeping a processor busy.
  void WaitForMessage(std::uint32_t timeout_ms);
  // When the next timer falls due, if one runs.
  std::optional<std::uint32_t> NextTimerDue() const;
  // Dispatches one message, waiting for one if none is there.
  void HandleMessage();
  void Terminate();

  // Shows the default error box for the exception being handled (call it
  // in a catch block): the message of a class-library or standard exception,
  // an empty message for any other, with the error icon.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);
  // A modal message box with the text, caption and flags; returns the
  // result of the button pressed.
  int MessageBox(const std::string& Text, const std::string& Caption, UINT Flags = MB_OK);

  // The queue. Messages to a window that no longer exists are dropped.
  void PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HasPendingMessages() const;
  // How deep the message loops are nested (0 outside Run; 1 in Run; each
  // modal box and each ProcessMessages inside a handler adds one).
  int LoopDepth() const { return loop_depth_; }
  // The box on top, or null.
  ModalBox* CurrentModalBox() const;
  // Called when a modal box opens, from inside its nested loop.
  std::function<void(ModalBox&)> OnModalBoxOpened;
  // Called when a modal box has closed, before it is freed.
  std::function<void(const ModalBox&)> OnModalBoxClosed;

  // Input from the backend, as the devices report it.
  void InputMouse(HWND form, int x, int y, bool down);
  void InputMouseMove(HWND form, int x, int y);
  void InputKey(WORD vk, bool down);
  void InputText(const std::string& utf8);
  // A close request from the window system (close box, Alt+F4); one for
  // the end of the session reaches the form even under a box.
  void InputCloseRequest(HWND form, bool session_end = false);
  void InputScreenSaverRequest();
  // A synthetic key (keybd_event): goes to the focused control as typed
  // input, bypassing the hot-key table.
  void InputSyntheticKey(WORD vk, bool down);
  // Whether a key is held down (from the keys seen so far).
  bool KeyIsDown(WORD vk) const;
  TShiftState CurrentShift() const;

  // The form that takes the keyboard: the top modal box, or the form last
  // shown or clicked.
  TCustomForm* ActiveForm() const;
  void SetActiveForm(TCustomForm* form);
  const std::vector<TCustomForm*>& Forms() const { return forms_; }

  // Forgets every form, message, timer and key state (tests start clean).
  void Reset();

  // Used by the controls, timers and window calls.
  HWND AllocateHandle(TObject* owner, bool timer = false);
  void ReleaseHandle(HWND h);
  TObject* HandleOwner(HWND h) const;
  bool HandleIsTimer(HWND h) const;
  void RegisterForm(TCustomForm* form);
  void UnregisterForm(TCustomForm* form);
  void TimerChanged(class TTimer* timer);
  void TimerGone(class TTimer* timer);
  void CaptureMouse(HWND h) { capture_ = h; }
  HWND MouseCapture() const { return capture_; }
  // Paints every form's pending areas and hands them to the backend.
  void PaintAll();

 private:
  struct TimerSlot {
    TTimer* timer;
    std::uint32_t due;
  };
  void AdoptForm(TForm* form);
  bool PeekMessage(TMsg& msg);
  void DispatchOne(TMsg& msg);
  // Paints, then waits for the next event or timer; false when a test clock
  // has nothing left to wait for.
  bool Wait();
  std::uint32_t Now() const;
  HWND KeyTarget() const;
  // True when a box that disables the forms is up and the window does not
  // lie on it.
  bool DisabledByBox(HWND h) const;
  void PostInput(HWND target, UINT msg, WPARAM w, LPARAM l);
  TForm* BuildBoxForm(ModalBox& box);

  std::string title_;
  bool title_set_ = false;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  int loop_depth_ = 0;
  std::deque<TMsg> queue_;
  std::vector<TimerSlot> timers_;
  std::vector<std::unique_ptr<ModalBox>> boxes_;
  std::vector<TCustomForm*> forms_;
  TCustomForm* active_form_ = nullptr;
  struct HandleEntry {
    TObject* owner;
    bool timer;
  };
  std::unordered_map<HWND, HandleEntry> handles_;
  std::uintptr_t next_handle_ = 0x100;
  HWND capture_ = nullptr;
  HWND input_capture_ = nullptr;
  bool keys_down_[256] = {};
};

// The application object (created with the library, never freed).
extern TApplication* Application;

// The plain message dialog: modal, caption the application's title, no
// icon, one OK button.
void ShowMessage(const std::string& Msg);

// The form a control lies on.
TCustomForm* GetParentForm(const TControl* control);

}  // namespace vcl
