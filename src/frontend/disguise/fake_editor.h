// The fake text editor disguise (type 2): the game gives way to a window that looks like a plain
// text editor (an untitled document, the editor's icon, a File/Edit/Format/View/Help menu bar)
// in which the player can really type; the text is the memo (memo.h). The editor is a modeless
// dialog (139) whose own message loop runs inside the toggle from its start to its end, so no
// game frame runs meanwhile. F1 or "Restore" asks whether to go back to the game; closing the
// editor asks whether to quit it.
//
// In full screen the editor covers the game window at its place and size and can be neither
// moved, sized, minimised nor maximised; in a window the game window is hidden and the editor is
// an ordinary resizable window with its own taskbar button. Main thread only.
#pragma once

#include "frontend/disguise/disguise.h"

namespace tovrane::frontend {

class TDISGUISE_NOTEPAD : public TDISGUISE {
 public:
  HWND dialog() const { return dialog_; }

 protected:
  TDISGUISE_NOTEPAD(const char16_t* title, int icon) : TDISGUISE(title, icon) {}

  int icon_ = kNotepadIcon;
  HWND dialog_ = nullptr;  // the editor, null while none exists
};

class TDISGUISE_NOTEPAD_FULLSCREEN : public TDISGUISE_NOTEPAD {
 public:
  // Text 138 as the game window's title and the editor's icon as its class icon; the memo is
  // read anew by this disguise's editor.
  explicit TDISGUISE_NOTEPAD_FULLSCREEN(bool full_screen);
  // Shows the game window again when this disguise hid it and puts the editor's class icon
  // back, then the base.
  ~TDISGUISE_NOTEPAD_FULLSCREEN() override;

  bool CanAsk() override { return true; }
  // While the editor exists the question belongs to it (its caption, its icon unless another is
  // given) and the game window is disabled meanwhile; without it, the base question.
  int AskRestore(HWND owner, const char16_t* caption, int icon, bool taskbar) override;
  int AskQuit(HWND owner, const char16_t* caption, int icon, bool taskbar) override;
  void OnPlacement() override {}
  // While the editor exists: activating the game window activates the editor instead, and the
  // game does not hear that the program was activated.
  LRESULT FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool full_screen() const { return full_screen_; }
  bool main_hidden() const { return main_hidden_; }
  bool ended() const { return ended_; }
  const RECT& main_rect() const { return main_rect_; }

 private:
  friend bool RunNotepad(TDISGUISE_NOTEPAD_FULLSCREEN* (*creator)());
  friend INT_PTR NotepadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  int AskFromEditor(bool restore, HWND owner, const char16_t* caption, int icon, bool taskbar);
  void ShowGameAgain();

  bool full_screen_ = false;
  bool main_hidden_ = false;
  bool ended_ = false;  // the editor was destroyed: its loop ends
  RECT main_rect_{};    // the game window's rectangle when the editor opened
  ClassIconHolder dialog_icon_;
};

// The same editor begun while the game runs in a window.
class TDISGUISE_NOTEPAD_WINDOW : public TDISGUISE_NOTEPAD_FULLSCREEN {
 public:
  TDISGUISE_NOTEPAD_WINDOW() : TDISGUISE_NOTEPAD_FULLSCREEN(false) {}
};

// Makes a new editor disguise for RunNotepad, which owns it from then on.
using notepad_creator_t = TDISGUISE_NOTEPAD_FULLSCREEN* (*)();
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_window();
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_fullscreen();

// Runs the whole editor disguise made by `creator`: the editor, its loop until the editor is
// gone, then the game back. False when nothing ran (a disguise is active already); true also
// when the editor could not be made (the disguise is then gone at once). A quit message taken
// by the loop ends it, and is posted again once the game is back.
bool RunNotepad(notepad_creator_t creator);

// Dialog 139's procedure; its parameter is the disguise.
INT_PTR NotepadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The editor's private message: its selection removed and the caret scrolled into view once the
// memo is shown.
inline constexpr UINT kEditorShowCaret = 0x40F;

}  // namespace tovrane::frontend
