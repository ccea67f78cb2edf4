// Window disguises: at the press of F1 (window command 41027) the game window turns black,
// hides in the notification area or becomes a fake text editor, while music and sound effects
// fall silent and the game pauses; pressing it again asks whether to come back and, on yes,
// restores the window, its title and icon, the music and the sound limit as they were.
//
// The family: `_TDISGUISE` (the root), `TDISGUISE` (what every disguise changes and puts back),
// `TDISGUISE_BLACK` here, `TDISGUISE_HIDE` in disguise_hide.h, the fake editor in
// disguise_notepad.h. At most one disguise lives: the active one, owned by this file's global.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::frontend {

// Disguise types of the settings "WindowDisguiseType" (in a window) and "FullScreenDisguiseType";
// any value other than these three gives the black screen.
inline constexpr int kDisguiseNone = 0;
inline constexpr int kDisguiseBlack = 1;
inline constexpr int kDisguiseNotepad = 2;
inline constexpr int kDisguiseHide = 3;

// Icon resources: the plain disguise mark, and the fake editor's icon.
inline constexpr int kDisguiseIcon = 102;
inline constexpr int kNotepadIcon = 101;

// The main window's commands and messages a disguise sends.
inline constexpr UINT kDisguiseToggleCommand = 41027;
inline constexpr UINT kDisguiseQuitMessage = 0x40A;   // the shell's quit request
inline constexpr UINT kTrayCallbackMessage = 0x40B;  // the notification-area icon's callback

// Shows `title` on the main window while it lives, and the saved title again at its end.
class WindowTitleHolder {
 public:
  WindowTitleHolder() = default;
  explicit WindowTitleHolder(const char16_t* title) { hold(title); }
  ~WindowTitleHolder() { restore(); }
  WindowTitleHolder(const WindowTitleHolder&) = delete;
  WindowTitleHolder& operator=(const WindowTitleHolder&) = delete;

  // Puts back what it holds; then, with a title and a main window, saves the window's text (at
  // most 4,095 characters) and sets the title. A null title, or no main window, holds nothing.
  void hold(const char16_t* title);
  // Sets the saved text back and empties the holder.
  void restore();
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  std::u16string saved_;
};

// Replaces the big icon of a window's class (every window of the class shows it) and puts the
// previous one back.
class ClassIconHolder {
 public:
  ClassIconHolder() = default;
  ~ClassIconHolder() { restore(); }
  ClassIconHolder(const ClassIconHolder&) = delete;
  ClassIconHolder& operator=(const ClassIconHolder&) = delete;

  // Restores what it holds first; then, for a window, loads icon resource `icon` and makes it
  // the class's big icon.
  void set(HWND window, int icon);
  // Puts the previous icon back and forgets the window.
  void restore();
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  HICON previous_ = nullptr;
};

class _TDISGUISE {
 public:
  virtual ~_TDISGUISE() = default;
};

class TDISGUISE : public _TDISGUISE {
 public:
  // Records itself as the disguise under construction, saves the sound limit and music cap,
  // shows `title` (null leaves the title alone), gives the main window's class icon `icon`
  // (102 for 0) and silences the sound: limit -10000, music cap 0, the music paused.
  TDISGUISE(const char16_t* title, int icon);
  // Puts the music cap, the music's volume, the sound limit, the music, the class icon and the
  // title back, in that order.
  ~TDISGUISE() override;
  TDISGUISE(const TDISGUISE&) = delete;
  TDISGUISE& operator=(const TDISGUISE&) = delete;

  // Whether the question box may be shown now.
  virtual bool CanAsk();
  // Destroys the active disguise (whichever it is) and clears the global; true.
  virtual bool End();
  // Ask "Restore?" (text 136) or "Quit?" (text 137) with the question box: 1 when the answer is
  // No, else 0; 0 without asking while CanAsk is false. Null caption: the title, else the
  // product text; icon 0: 102.
  virtual int AskRestore(HWND owner, const char16_t* caption, int icon, bool taskbar);
  virtual int AskQuit(HWND owner, const char16_t* caption, int icon, bool taskbar);
  // The show command the shell uses instead of `command` (SW_SHOWMINIMIZED when the game loses
  // the focus in full screen): unchanged here.
  virtual int ShowCommand(int command);
  // The main window was laid out again (a DPI change); no work here.
  virtual void OnPlacement();
  // At the end of every frame: the whole target cleared to opaque black; true presents it.
  virtual bool Present();
  // Sees every message of the main window first; 0 ends its handling. 1 here.
  virtual LRESULT FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The title the disguise shows; null when it leaves the window's own.
  const char16_t* title() const { return title_; }

 private:
  int Ask(std::uint32_t text, HWND owner, const char16_t* caption, int icon, bool taskbar);

  LONG saved_sound_cap_ = 0;
  int saved_music_cap_ = 0;
  const char16_t* title_ = nullptr;
  WindowTitleHolder title_holder_;
  ClassIconHolder icon_holder_;
};

// The black screen: an empty title and the disguise mark for the whole time.
class TDISGUISE_BLACK : public TDISGUISE {
 public:
  TDISGUISE_BLACK() : TDISGUISE(u"", 0) {}
};

// ---- The globals ---------------------------------------------------------------------------
// The one live disguise, or null. Only the toggle, End and RunNotepad set it.
TDISGUISE* active_disguise();
void make_active_disguise(std::unique_ptr<TDISGUISE> disguise);
// Clears the global and hands the disguise over (null when none); destroying it restores.
std::unique_ptr<TDISGUISE> take_active_disguise();
// The disguise whose constructor ran last, until the toggle or RunNotepad finishes (or that
// disguise is destroyed): the shell asks its ShowCommand while none is active yet.
TDISGUISE* disguise_under_construction();
void clear_disguise_under_construction();

// ---- The toggle and what the main window asks --------------------------------------------
// Ends the active disguise after its restore question, or begins the one the display mode's
// setting names. True when a disguise began or ended.
bool TDISGUISE_factory();
// The active disguise's FilterMessage; 1 without one.
LRESULT DisguiseMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CLOSE under a disguise: its AskQuit without owner, caption or icon (1 keeps the program,
// 0 closes it at once); 2 (close as without one) when none is active.
int DisguiseCloseDecision();
// The show command of the active disguise, else of the one under construction, else `command`.
int DisguiseShowCommand(int command);
void ToggleDisguise();

}  // namespace tovrane::frontend
