// The window calls the programs make, on this class library: hot keys,
// synthetic keys, sending and posting messages, window regions and display
// modes. Names, numbers and records as Windows has them.
#pragma once

#include <cstdint>

#include "vcl/messages.h"

namespace vcl {

// Hot keys, without modifiers. A key already registered (by an earlier id,
// by another window or by another program) is refused; a refused id never
// fires. A key registered with code 0 never fires. A registered key arrives
// as WM_HOTKEY at its window, with the id as wParam.
inline constexpr UINT MOD_ALT = 0x1;
inline constexpr UINT MOD_CONTROL = 0x2;
inline constexpr UINT MOD_SHIFT = 0x4;
inline constexpr UINT MOD_WIN = 0x8;
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);

// A synthetic key stroke for the focused control, through the queue.
inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x1;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x2;
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);

// SendMessage runs the window procedure at once and returns its result;
// PostMessage queues the message. A window that does not exist gets nothing
// (SendMessage answers 0, PostMessage FALSE).
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessage(h, m, w, l); }
inline BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessage(h, m, w, l); }

// The state of a key: the high bit is set while it is held down.
short GetKeyState(int nVirtKey);

// Window regions: a rounded rectangle from (x1, y1) to (x2, y2) with corner
// ellipses of w × h; SetWindowRgn hands it to the window, which then paints
// and takes clicks only inside it. A region not handed to a window is freed
// with DeleteObject.
struct HRGN__;
using HRGN = HRGN__*;
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
BOOL DeleteObject(HRGN hObject);

// Showing windows.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// Display modes.
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
inline constexpr DWORD ENUM_CURRENT_SETTINGS = DWORD(-1);
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = DWORD(-2);
inline constexpr DWORD CDS_UPDATEREGISTRY = 0x1;
inline constexpr DWORD CDS_TEST = 0x2;
inline constexpr DWORD CDS_FULLSCREEN = 0x4;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;

struct DEVMODEA {
  char dmDeviceName[32] = {};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = sizeof(DEVMODEA);
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  DWORD dmBitsPerPel = 0;
  DWORD dmPelsWidth = 0;
  DWORD dmPelsHeight = 0;
  DWORD dmDisplayFlags = 0;
  DWORD dmDisplayFrequency = 0;
};
using DEVMODE = DEVMODEA;
using LPCSTR = const char*;

// Entry iModeNum of the display's mode list (0 is the first entry, not the
// current mode; ENUM_CURRENT_SETTINGS is the current mode). FALSE past the
// end. lpszDeviceName must be null (the default display).
BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode);
// Switches the display to the mode (the fields named in dmFields); a mode
// the display does not offer is refused with DISP_CHANGE_BADMODE and
// nothing changes.
LONG ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags);
inline BOOL EnumDisplaySettings(LPCSTR d, DWORD n, DEVMODEA* m) { return EnumDisplaySettingsA(d, n, m); }
inline LONG ChangeDisplaySettings(DEVMODEA* m, DWORD f) { return ChangeDisplaySettingsA(m, f); }

}  // namespace vcl
