// The disguise base: what every disguise changes on the main window and the sound and puts back,
// the black screen, the globals, the toggle and the main window's calls into the disguise.
#include "frontend/disguise/disguise.h"

#include <algorithm>
#include <array>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/sound/music_player.h"
#include "frontend/disguise/disguise_hide.h"
#include "frontend/disguise/disguise_notepad.h"
#include "frontend/disguise/question_box.h"
#include "platform/d3d9/d3d9.h"
#include "platform/windows/windows.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Changes the main window and the sound when a disguise is built and puts them back when it is
// destroyed, so ending a disguise means destroying the object that the global owns. The toggle
// questions the active disguise first, or builds one for the current display mode and falls back
// to the black screen when the chosen kind does not start. A second, non-owning pointer marks the
// disguise being built, so that the shell can already ask its ShowCommand while construction sends
// window messages.
struct Globals {
  std::unique_ptr<TDISGUISE> active;
  TDISGUISE* under_construction = nullptr;
};
Globals& globals() {
  static Globals value;
  return value;
}

constexpr LONG kSilentLimit = -10000;
constexpr std::uint32_t kRestoreText = 136;
constexpr std::uint32_t kQuitText = 137;

HWND MainWindowIfAny() {
  const HWND window = ShellGlobals().MainWindow;
  return window && IsWindow(window) ? window : nullptr;
}

// The music window's volume request with the story's last music volume, which the window
// holds under the music cap.
void SendMusicVolume(HWND music) {
  // Clamped before the cast: a negative volume such as -5 goes out as 0 instead of wrapping to a
  // huge WPARAM.
  const std::int32_t volume = std::clamp(script::last_music_volume(), 0, kMusicFullVolume);
  SendMessageW(music, kMusicVolume, static_cast<WPARAM>(volume), 0);
}

// Clears the disguise under construction on every way out of the toggle.
struct ConstructionScope {
  ~ConstructionScope() { clear_disguise_under_construction(); }
};

// Type 3: hides the window and adds the icon; false (the window shown again) when the
// notification area refused the icon.
bool BeginHideDisguise() {
  auto hide = std::make_unique<TDISGUISE_HIDE>(ShellState().windowed == 0);
  // On refusal the local pointer destroys the disguise, which undoes its changes, and the toggle
  // goes on to the black screen.
  if (!hide->AddTrayIcon()) return false;
  make_active_disguise(std::move(hide));
  return true;
}

}  // namespace

// ---- Holders ---------------------------------------------------------------------------------

void WindowTitleHolder::hold(const char16_t* title) {
  restore();
  const HWND main = MainWindowIfAny();
  if (!title || !main) return;
  std::array<char16_t, 4096> text{};
  const int length = GetWindowTextW(main, text.data(), static_cast<int>(text.size()));
  // The length is 0 for an empty title as well as for a failure. Either way window_ is set below,
  // since it, not the saved text, marks that something is held.
  saved_.assign(text.data(), static_cast<std::size_t>(std::max(length, 0)));
  window_ = main;
  SetWindowTextW(main, title);
}

void WindowTitleHolder::restore() {
  // Makes a second call do nothing, so the holder's own destructor can follow an explicit restore.
  if (!window_) return;
  SetWindowTextW(window_, saved_.c_str());
  window_ = nullptr;
  saved_.clear();
}

void ClassIconHolder::set(HWND window, int icon) {
  // Done before the swap, so that previous_ receives the class's own icon and not one set by an
  // earlier call.
  restore();
  if (!window) return;
  const HICON loaded = LoadIconW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(static_cast<WORD>(icon)));
  if (!loaded) return;
  // The call returns the icon it replaces. Icons from LoadIconW are shared, so neither this class
  // nor its restore destroys one.
  previous_ = reinterpret_cast<HICON>(SetClassLongPtrW(window, GCL_HICON, reinterpret_cast<LONG_PTR>(loaded)));
  window_ = window;
}

void ClassIconHolder::restore() {
  if (!window_) return;
  SetClassLongPtrW(window_, GCL_HICON, reinterpret_cast<LONG_PTR>(previous_));
  window_ = nullptr;
  previous_ = nullptr;
}

// ---- TDISGUISE -----------------------------------------------------------------------------

TDISGUISE::TDISGUISE(const char16_t* title, int icon) {
  globals().under_construction = this;
  // Both levels must be read before they are silenced below, or the destructor would put back
  // silence.
  saved_sound_cap_ = script::DSSound_VolumeLimit();
  saved_music_cap_ = MusicMasterLevel();
  title_ = title;
  title_holder_.hold(title);
  if (const HWND main = MainWindowIfAny()) icon_holder_.set(main, icon ? icon : kDisguiseIcon);
  script::DSSound_SetVolumeLimit(kSilentLimit);
  SetMusicMasterLevel(0);
  if (const HWND music = MusicWindow()) {
    SendMusicVolume(music);
    SendMessageW(music, kMusicPause, 1, 0);
  }
}

TDISGUISE::~TDISGUISE() {
  const HWND music = MusicWindow();
  // The cap goes back before the volume is sent: under the disguise's cap of 0 the music window
  // would hold the resent volume down.
  SetMusicMasterLevel(saved_music_cap_);
  if (music) SendMusicVolume(music);
  script::DSSound_SetVolumeLimit(saved_sound_cap_);
  if (music) SendMessageW(music, kMusicPause, 0, 0);
  icon_holder_.restore();
  title_holder_.restore();
  // Keeps DisguiseShowCommand from reaching a destroyed object, for example after the tray icon
  // was refused. A different disguise being built keeps its mark.
  if (globals().under_construction == this) globals().under_construction = nullptr;
}

bool TDISGUISE::CanAsk() { return true; }

bool TDISGUISE::End() {
  // `this` may be the disguise that goes: nothing of it is touched afterwards.
  std::unique_ptr<TDISGUISE> gone = take_active_disguise();
  // The global is already empty here, so window messages sent by the destructor find no active
  // disguise to call.
  gone.reset();
  return true;
}

int TDISGUISE::Ask(std::uint32_t text, HWND owner, const char16_t* caption, int icon, bool taskbar) {
  if (!CanAsk()) return 0;
  // Only an explicit No gives 1. Callers go ahead on 0, so a disguise that cannot ask, such as one
  // hidden from full screen, is restored by the toggle without a question.
  return AskYesNo(GetLocalizedTextAt(SystemTexts(), text), owner, caption, icon, taskbar) == IDNO ? 1 : 0;
}

int TDISGUISE::AskRestore(HWND owner, const char16_t* caption, int icon, bool taskbar) {
  return Ask(kRestoreText, owner, caption, icon, taskbar);
}

int TDISGUISE::AskQuit(HWND owner, const char16_t* caption, int icon, bool taskbar) {
  return Ask(kQuitText, owner, caption, icon, taskbar);
}

int TDISGUISE::ShowCommand(int command) { return command; }

void TDISGUISE::OnPlacement() {}

bool TDISGUISE::Present() {
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if (!device) return true;
  // The whole target, whatever viewport the frame left set.
  IDirect3DSurface9* target = nullptr;
  D3DSURFACE_DESC desc{};
  D3DVIEWPORT9 saved{};
  // Clear is confined to the viewport: with a 640x480 viewport on a 1280x720 target, the rest of
  // the frame would stay visible. If a query fails, the clear still runs within the current
  // viewport.
  const bool whole = SUCCEEDED(device->GetRenderTarget(0, &target)) && target && SUCCEEDED(target->GetDesc(&desc)) &&
                     SUCCEEDED(device->GetViewport(&saved));
  // GetRenderTarget added a reference, which is given back here even when a later query failed;
  // desc is a copy and stays usable.
  if (target) target->Release();
  if (whole) {
    const D3DVIEWPORT9 full{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    device->SetViewport(&full);
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  if (whole) device->SetViewport(&saved);
  return true;
}

LRESULT TDISGUISE::FilterMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

// ---- Globals -------------------------------------------------------------------------------

TDISGUISE* active_disguise() { return globals().active.get(); }

// Takes ownership; a disguise already held is destroyed after the new pointer is stored.
void make_active_disguise(std::unique_ptr<TDISGUISE> disguise) { globals().active = std::move(disguise); }

std::unique_ptr<TDISGUISE> take_active_disguise() { return std::move(globals().active); }

TDISGUISE* disguise_under_construction() { return globals().under_construction; }

void clear_disguise_under_construction() { globals().under_construction = nullptr; }

// ---- The toggle ----------------------------------------------------------------------------

bool TDISGUISE_factory() {
  if (TDISGUISE* active = active_disguise()) {
    if (active->AskRestore(nullptr, nullptr, 0, false) != 0) return false;
    // The question ran a message loop; only the disguise that asked is ended.
    return active_disguise() == active && active->End();
  }
  const bool windowed = ShellState().windowed != 0;
  const int type = windowed ? Settings().WindowDisguiseType : Settings().FullScreenDisguiseType;
  if (type == kDisguiseNone) return false;
  // Declared before any attempt, so the mark is cleared on each return below, after the new
  // disguise has become active.
  const ConstructionScope scope;
  if (type == kDisguiseNotepad && RunNotepad(windowed ? create_notepad_window : create_notepad_fullscreen)) return true;
  if (type == kDisguiseHide && BeginHideDisguise()) return true;
  // A second disguise would save the silenced limit of -10000 and the cap of 0 as the values to
  // put back.
  if (active_disguise()) return false;
  make_active_disguise(std::make_unique<TDISGUISE_BLACK>());
  return true;
}

LRESULT DisguiseMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TDISGUISE* active = active_disguise();
  return active ? active->FilterMessage(window, message, wParam, lParam) : 1;
}

int DisguiseCloseDecision() {
  TDISGUISE* active = active_disguise();
  // A disguise that cannot ask answers 0, so the program closes without a question.
  return active ? active->AskQuit(nullptr, nullptr, 0, false) : 2;
}

int DisguiseShowCommand(int command) {
  // The active disguise goes first, as both pointers can be set until the toggle returns. While
  // the hide disguise hides the window in its constructor, only the second is set, and
  // SW_SHOWMINIMIZED becomes SW_HIDE.
  if (TDISGUISE* active = active_disguise()) return active->ShowCommand(command);
  if (TDISGUISE* building = disguise_under_construction()) return building->ShowCommand(command);
  return command;
}

void ToggleDisguise() { TDISGUISE_factory(); }

}  // namespace tovrane::frontend
