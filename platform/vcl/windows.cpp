#include "vcl/windows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/paint/region.h"

struct vcl::HRGN__ {
  vcl::paint::Region region;
};

namespace vcl {

namespace {

TWinControl* WindowOf(HWND h) {
  if (!h || !Application->HandleOwner(h)) return nullptr;
  // Timer windows take no window calls but messages.
  if (Application->HandleIsTimer(h)) return nullptr;
  return static_cast<TWinControl*>(Application->HandleOwner(h));
}

}  // namespace

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  if (!WindowOf(hWnd) || fsModifiers != 0 || vk > 0xFF) return FALSE;
  WORD key = WORD(vk);
  if (HotKeys().Holds(key)) return FALSE;
  // Code 0 is taken like any other key but no key press ever has it, so it
  // is not grabbed.
  if (key != 0 && !CurrentBackend().GrabHotKey(key)) return FALSE;
  HotKeys().Add(hWnd, id, key);
  return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  std::vector<WORD> keys = HotKeys().Remove(hWnd, id);
  for (WORD k : keys) {
    if (k != 0 && !HotKeys().Holds(k)) CurrentBackend().ReleaseHotKey(k);
  }
  return keys.empty() ? FALSE : TRUE;
}

void keybd_event(BYTE bVk, BYTE, DWORD dwFlags, ULONG_PTR) {
  Application->InputSyntheticKey(bVk, (dwFlags & KEYEVENTF_KEYUP) == 0);
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  TObject* owner = Application->HandleOwner(hWnd);
  if (!owner) return 0;
  try {
    if (Application->HandleIsTimer(hWnd)) {
      if (Msg == WM_TIMER) static_cast<TTimer*>(owner)->Timer();
      return 0;
    }
    return static_cast<TWinControl*>(owner)->Perform(Msg, wParam, lParam);
  } catch (...) {
    Application->HandleException(owner);
    return 0;
  }
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A message without a window goes to the queue for the message filter.
  if (hWnd && !Application->HandleOwner(hWnd)) return FALSE;
  Application->PostMessage(hWnd, Msg, wParam, lParam);
  return TRUE;
}

short GetKeyState(int nVirtKey) {
  return Application->KeyIsDown(WORD(nVirtKey & 0xFF)) ? short(0x8000) : short(0);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  return new HRGN__{paint::Region::RoundRect(x1, y1, x2, y2, w, h)};
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  return new HRGN__{paint::Region::FromRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                             std::max(y1, y2)})};
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  TWinControl* w = WindowOf(hWnd);
  if (!w) return 0;
  // The window owns the region from here on.
  std::unique_ptr<HRGN__> region(hRgn);
  w->SetWindowRegion(region ? std::make_unique<paint::Region>(region->region) : nullptr);
  if (bRedraw) w->Invalidate();
  return 1;
}

BOOL DeleteObject(HRGN hObject) {
  if (!hObject) return FALSE;
  delete hObject;
  return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  TWinControl* w = WindowOf(hWnd);
  if (!w) return FALSE;
  BOOL was = w->GetVisible() ? TRUE : FALSE;
  w->Visible = nCmdShow != SW_HIDE;
  return was;
}

BOOL IsWindowVisible(HWND hWnd) {
  TWinControl* w = WindowOf(hWnd);
  return w && w->GetShowing() && w->VisibleOnForm() ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) { return WindowOf(hWnd) ? TRUE : FALSE; }

namespace {

void FillDevMode(const DisplayMode& m, DEVMODEA* dm) {
  *dm = DEVMODEA{};
  std::strncpy(dm->dmDeviceName, "DISPLAY", sizeof(dm->dmDeviceName) - 1);
  dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
  dm->dmBitsPerPel = DWORD(m.bits_per_pixel);
  dm->dmPelsWidth = DWORD(m.width);
  dm->dmPelsHeight = DWORD(m.height);
  dm->dmDisplayFrequency = DWORD(m.frequency);
}

}  // namespace

BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode) {
  if (!lpDevMode || (lpszDeviceName && *lpszDeviceName)) return FALSE;
  Backend& backend = CurrentBackend();
  if (iModeNum == ENUM_CURRENT_SETTINGS || iModeNum == ENUM_REGISTRY_SETTINGS) {
    FillDevMode(backend.CurrentDisplayMode(), lpDevMode);
    return TRUE;
  }
  std::vector<DisplayMode> modes = backend.DisplayModes();
  if (iModeNum >= modes.size()) return FALSE;
  FillDevMode(modes[iModeNum], lpDevMode);
  return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
  Backend& backend = CurrentBackend();
  if (!lpDevMode) return DISP_CHANGE_SUCCESSFUL;
  DisplayMode wanted = backend.CurrentDisplayMode();
  if (lpDevMode->dmFields & DM_PELSWIDTH) wanted.width = int(lpDevMode->dmPelsWidth);
  if (lpDevMode->dmFields & DM_PELSHEIGHT) wanted.height = int(lpDevMode->dmPelsHeight);
  if (lpDevMode->dmFields & DM_BITSPERPEL) wanted.bits_per_pixel = int(lpDevMode->dmBitsPerPel);
  bool any_frequency = !(lpDevMode->dmFields & DM_DISPLAYFREQUENCY) || lpDevMode->dmDisplayFrequency <= 1;
  if (!any_frequency) wanted.frequency = int(lpDevMode->dmDisplayFrequency);
  // Only a mode of the display's own list can be set.
  for (const DisplayMode& m : backend.DisplayModes()) {
    if (m.width != wanted.width || m.height != wanted.height || m.bits_per_pixel != wanted.bits_per_pixel)
      continue;
    if (!any_frequency && m.frequency != 0 && m.frequency != wanted.frequency) continue;
    if (dwFlags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    return backend.SetDisplayMode(m) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
  }
  return DISP_CHANGE_BADMODE;
}

}  // namespace vcl
