// The main window's procedure: every message goes through the window disguise, the input
// layer, the shell's early handling (activation, sizing, menus in full screen), the framed
// menus and the topmost process, and finally the shell's own handling of messages and menu
// commands. Other parts and threads ask the main thread for work with private messages.
// Main thread only.
#pragma once

#include <string>

#include "app/main_window_messages.h"
#include "platform/kernel/types.h"

namespace tovrane::shell {

// Private messages of the main window (the quit 0x40A and the wait 0x40C are app's).
inline constexpr UINT kResizeMessage = 0x410;        // ResizeForDpi(0)
inline constexpr UINT kMessageBoxRequest = 0x411;    // lParam: a new MessageBoxRequest
inline constexpr UINT kActivationMessage = 0x412;    // wParam 1 activate, 0 deactivate
inline constexpr UINT kReacquireMessage = 0x414;     // re-acquire the input after a mode switch
inline constexpr UINT kCloseImeMessage = 0x415;
inline constexpr UINT kSettingsChangedMessage = 0x416;  // for the processes
inline constexpr UINT kCreatedMessage = 0x41A;           // for the processes

// A message box asked for by another thread; the main window frees it.
struct MessageBoxRequest {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
  int quit_result;  // the answer that quits the game
};

// The procedure's own state.
struct WindowProcState {
  bool closing = false;         // being closed or destroyed
  bool click_activate = false;  // the next button press only activated the window
  HMENU full_screen_menu = nullptr;  // built on first use from menu 151
  bool quitting = false;
};
WindowProcState& WindowProc();

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Menu 151 localised with "151", its site items adjusted: the main menu.
HMENU LoadLocalizedMainMenu();
// Removes 41037, labels the maker's and the product's pages, drops the append product's page.
void PrepareSiteMenu(HMENU menu);
// Commands 41021 to 41040 that open pages, and 41028 the manual; false for other commands.
bool OpenHelpLink(HWND window, UINT message, UINT command);
// In exclusive full screen: asks to switch to windowed mode first; false when the user declined.
bool ConfirmLeavingFullScreen(HWND window);

// Parts of the procedure (one file each).
void OnActivation(HWND window, bool activate);
LRESULT OnMenuCommand(HWND window, WPARAM wParam, LPARAM lParam);
void OnInitMenuPopup(HWND window, HMENU menu);
void OfferFullScreenMenu(HWND window, LPARAM lParam);
void OnTextInputRequest(HWND window, LPARAM lParam);
// Plays a sound effect by name at the sound level.
void PlayShellSound(const char16_t* name);
// The input state read again (DIApplication::Update with the pause flag).
void RefreshInputState();
// Framed menus: WM_DESTROY releases their textures, a moved mouse tracks their hovering.
int FramedMenuMessageHook(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tovrane::shell
