// The backlog's life and paging: opening with everything it hides, closing with everything it
// puts back, the moves of the selection and the view, and the rows taken from the log.
#include "script/message/backlog.h"

#include <algorithm>
#include <list>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "core/sound/sound_effect.h"
#include "core/sprite/sprite.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/input/hover_refresh.h"
#include "gui/framed/framed_menu.h"
#include "tlib/releaser.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/message/message_doubles.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/mode_indicator.h"
#include "script/message/mode_switches.h"
#include "script/message/scene_calls.h"
#include "script/message/window_buttons.h"
#include "script/message/window_fonts.h"
#include "script/state/scene_state.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::script {

// Keeps one BacklogWindow record in the message system from opening until its fade out ends.
// Opening builds the record, notes what it hides and fills the rows; closing clears `open` and
// puts the scene back, but leaves the record for backlog_draw to fade and destroy. `top` is
// log_start plus an index into the log, so moves take a relative index and go through
// backlog_scroll_to, which clamps it, refills the rows and then places the controls. backlog_prev
// and backlog_next choose between moving the selection and the view, and finish a move in
// AfterMove.
void PlaneRelease::operator()(D3DPlane* const plane) const {
  if (plane) plane->Release();
}

namespace {

BacklogWindow* Window() { return message_system_instance().backlog.get(); }

double EffectSeconds() { return Settings().AdvEffectEnable == 1 ? kBacklogFade : 0.0; }

// Auto off with its wait put back, and skip off unless "MsgSkipLowCancel" keeps it; the buttons
// and the indicator follow.
void ModesOff() {
  scene_auto_off();
  SceneSystemFlags& f = scene_state().flags;
  if (Settings().MsgSkipLowCancel != 1) {
    f.MsgSkipMode = 0;
    f.MsgSkipFlag = 0;
  }
  buttons_refresh_enabled();
  indicator_sync();
}

// Compares addresses only and never reads through `menu`, since a remembered menu may have been
// destroyed while the backlog was open.
bool MenuStillOpen(const CMenu* menu) {
  const auto& menus = CMenu::OpenMenus();
  return std::find(menus.begin(), menus.end(), menu) != menus.end();
}

void HideMenus(BacklogWindow& w) {
  const std::vector<CMenu*> menus(CMenu::OpenMenus().begin(), CMenu::OpenMenus().end());
  for (CMenu* menu : menus) {
    // A menu that is idle already is not remembered, so closing the backlog does not wake it.
    if (menu->flags & framed_menu::kIdle) continue;
    menu->flags |= framed_menu::kIdle;
    w.hidden_menus.push_back(menu);
  }
}

// The last remembered menu still open, shown again with the others; null when none is left.
CMenu* ShowMenus(BacklogWindow& w) {
  CMenu* last = nullptr;
  for (CMenu* menu : w.hidden_menus) {
    if (!MenuStillOpen(menu)) continue;
    menu->flags &= ~framed_menu::kIdle;
    last = menu;
  }
  w.hidden_menus.clear();
  return last;
}

void HideWindows(BacklogWindow& w) {
  auto& windows = message_windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // State 2 becomes 1 and is remembered. A window already in state 1 is left unmarked, and
    // ShowWindows settles it by MultiMsg.
    w.shown_windows[i] = windows[i].state == 2 ? 1 : 0;
    if (w.shown_windows[i]) windows[i].state = 1;
  }
}

// Undoes HideWindows. States 2, 1, 0 become 1, 1, 0 while the backlog is open; closing gives 2, 0,
// 0, or 2, 2, 0 when MultiMsg is 1.
void ShowWindows(const BacklogWindow& w) {
  const bool multi = scene_state().flags.MultiMsg == 1;
  auto& windows = message_windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (w.shown_windows[i]) windows[i].state = 2;
    else if (windows[i].state == 1) windows[i].state = multi ? 2 : 0;
  }
  scene_state().window_fade = static_cast<float>(EffectSeconds());
}

ISprite* Indicator() { return wait_indicator().sprite.get(); }

// The mouse is in use while the cursor lies over the main window's client area.
bool MouseInUse(const HWND window) {
  POINT p{};
  RECT client{};
  if (!window || !GetCursorPos(&p) || !ScreenToClient(window, &p) || !GetClientRect(window, &client)) return false;
  return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

// Looks in the cache first and makes the font only on a miss, with a zero height replaced by the
// current line height. Null when the font cannot be made; nothing is cached then, so the next
// refresh tries again.
FontRef EntryFont(const FontDescription& description) {
  if (FontRef found = font_cache_find(description)) return found;
  FontDescription d = description;
  if (d.logfont.lfHeight == 0) d.logfont.lfHeight = message_metrics().line;
  D3DFont* made = nullptr;
  const HRESULT hr = D3DFont::CreateShared(&made, d, 0);
  FontRef font;
  // Ownership is taken before the result is tested, so a font handed out along with a failure code
  // is still released.
  if (made) font = FontRef(made, smart_ptr::releaser_t{});
  if (FAILED(hr) || !font) return nullptr;
  font_cache_add(font);
  return font;
}

int FirstFilledRow(const BacklogWindow& w) {
  for (int r = 0; r < 4; ++r)
    if (w.rows[static_cast<std::size_t>(r)]) return r;
  return -1;
}

// Scrolling has refreshed the rows already, but a move of the selection alone has not. The dirty
// mark makes the next draw rebuild the highlight at the new row.
void AfterMove(BacklogWindow& w) {
  backlog_refresh_rows();
  backlog_controls_update(w);
  w.highlight_dirty = 1;
  PlaySoundEffect(u"se004");
}

void CloseOnly() {
  BacklogWindow* const w = Window();
  if (!w || !w->open) return;
  // Only the flag changes here; the record must outlive this call because backlog_draw still needs
  // it for the fade out. A second call returns above, so nothing is put back twice.
  w->open = 0;
  ShowWindows(*w);
  if (ISprite* const indicator = Indicator(); indicator && w->indicator_shown) indicator->flags |= 1;
  CMenu* const last = ShowMenus(*w);
  if (last) last->Activate();
  w->fade_time = EffectSeconds();
  // The fade out draws the stored page, so the fonts can go now. Rows drawn afresh after this
  // would find no cached font and be skipped.
  font_cache_clear();
  const HWND main = ShellGlobals().MainWindow;
  if (last && MouseInUse(main)) post_hover_refresh(main);
}

}  // namespace

// The relative top that puts the newest entry in row 3: 10 entries give 6, and 4 or fewer give 0.
std::int64_t backlog_max_top() {
  const auto n = static_cast<std::int64_t>(message_system_instance().log.size());
  return std::max<std::int64_t>(n - 4, 0);
}

// Can be negative when log_start has moved past the view's top; backlog_refresh_rows then skips
// the indexes below 0.
std::int64_t backlog_relative_top(const BacklogWindow& w) { return w.top - message_system_instance().log_start; }

bool backlog_open(const bool from_oldest) {
  MessageSystem& system = message_system_instance();
  if (system.backlog && system.backlog->open) return false;
  // A window still fading out has already put its menus and message windows back in CloseOnly, so
  // it can be dropped without restoring anything.
  system.backlog.reset();
  ModesOff();
  clear_link_highlight();
  system.backlog = std::make_unique<BacklogWindow>();
  BacklogWindow& w = *system.backlog;
  w.open = 1;
  // Must be set before the rows are filled, since they are read from `top`; the selection in turn
  // depends on the filled rows.
  w.top = system.log_start + (from_oldest ? 0 : backlog_max_top());
  const int last = backlog_refresh_rows();
  w.selected = from_oldest ? FirstFilledRow(w) : last;
  scene_state().effect_time = kBacklogFade;
  HideMenus(w);
  // With four entries or fewer there is nothing to scroll, so no controls are made.
  if (system.log.size() > 4) backlog_controls_create(w);
  HideWindows(w);
  if (ISprite* const indicator = Indicator()) {
    w.indicator_shown = (indicator->flags & 1) ? 1 : 0;
    indicator->flags &= ~1u;
  }
  if (Settings().VoiceSkip == 1 && !voice_list().empty()) stop_all_voices();
  w.fade_time = EffectSeconds();
  return true;
}

bool backlog_open() {
  if (const auto hook = test::message_doubles().backlog_open) return hook();
  return backlog_open(false);
}

void backlog_close() {
  if (const auto hook = test::message_doubles().backlog_close) return hook();
  CloseOnly();
}

bool backlog_is_open() {
  if (const auto hook = test::message_doubles().backlog_is_open) return hook();
  const BacklogWindow* const w = Window();
  return w && w->open;
}

bool backlog_window_exists() {
  if (const auto hook = test::message_doubles().backlog_window_exists) return hook();
  return Window() != nullptr;
}

bool backlog_may_open() {
  const SceneSystemFlags& f = scene_state().flags;
  return IsTopProcess("Script") && !system_menu_open() && !top_menu_open() && f.DisableInput != 1 &&
         f.DisableLog != 1 && !log_is_empty();
}

// Rows point at the log's own entries, so they must be filled again whenever those entries move or
// go. With two entries and a relative top of 0 the offset is 2, rows 2 and 3 are filled and the
// answer is 3; it is -1 when nothing is in view.
int backlog_refresh_rows() {
  BacklogWindow* const w = Window();
  if (!w) return -1;
  const MessageSystem& system = message_system_instance();
  const auto n = static_cast<std::int64_t>(system.log.size());
  const std::int64_t first = w->top - system.log_start;
  std::vector<const LogEntry*> filled;
  for (std::int64_t i = first; i < first + 4; ++i)
    if (i >= 0 && i < n) filled.push_back(&system.log[static_cast<std::size_t>(i)]);
  w->rows = {};
  // Fewer entries than rows: they stand at the bottom, the newest in row 3.
  const std::size_t offset = filled.size() < 4 && first <= 0 ? 4 - filled.size() : 0;
  for (std::size_t k = 0; k < filled.size(); ++k) w->rows[offset + k] = filled[k];
  // The result is dropped on purpose: the call puts the font in the cache, where the drawing looks
  // it up and skips a row whose font is absent.
  for (const LogEntry* entry : filled) EntryFont(entry->font);
  w->page_plane_valid = false;
  return filled.empty() ? -1 : static_cast<int>(offset + filled.size()) - 1;
}

bool backlog_scroll_to(std::int64_t i) {
  BacklogWindow* const w = Window();
  if (!w) return false;
  // Callers may pass a step beyond either end. With 10 entries, 5 + 3 becomes 6, and asking again
  // from 6 changes nothing and answers false.
  i = std::clamp<std::int64_t>(i, 0, backlog_max_top());
  const std::int64_t top = message_system_instance().log_start + i;
  if (top == w->top) return false;
  w->top = top;
  backlog_refresh_rows();
  backlog_controls_update(*w);
  return true;
}

bool backlog_prev(const int mode) {
  BacklogWindow* const w = Window();
  // A window that is fading out counts as closed here, so going back opens a new one.
  if (!w || !w->open) return backlog_may_open() && backlog_open(mode == 3);
  const std::int64_t top = backlog_relative_top(*w);
  const int first = FirstFilledRow(*w);
  bool moved = false;
  switch (mode) {
    case 1: moved = backlog_scroll_to(top - 1); break;
    case 0:
      if (w->selected > std::max(first, 0)) {
        --w->selected;
        moved = true;
      } else {
        moved = backlog_scroll_to(top - 1);
      }
      break;
    case 2:
      // A page moves three of the four rows, so one entry stays in view. Once the view cannot
      // move, the selection climbs instead, no higher than the first filled row.
      moved = backlog_scroll_to(top - 3);
      if (!moved && w->selected > first) {
        w->selected = std::max(first, w->selected - 3);
        moved = true;
      }
      break;
    case 3:
      moved = backlog_scroll_to(0);
      // Looked up again rather than taken from `first`, because the scroll may have refilled the
      // rows.
      if (FirstFilledRow(*w) != w->selected) {
        w->selected = FirstFilledRow(*w);
        moved = true;
      }
      break;
    default: return false;
  }
  if (moved) AfterMove(*w);
  return moved;
}

bool backlog_next(const int mode) {
  BacklogWindow* const w = Window();
  if (!w || !w->open) return false;
  const std::int64_t top = backlog_relative_top(*w);
  bool moved = false;
  switch (mode) {
    case 1: moved = backlog_scroll_to(top + 1); break;
    case 0:
      if (w->selected < 3 && backlog_row_exists(w->selected + 1)) {
        ++w->selected;
        moved = true;
      } else if (!(moved = backlog_scroll_to(top + 1))) {
        // Leaves without AfterMove, so closing plays no move sound; the answer is true because the
        // input was used.
        CloseOnly();
        return true;
      }
      break;
    case 2:
      moved = backlog_scroll_to(top + 3);
      if (!moved && w->selected < 3) {
        // Row 3 holds the newest entry even in a short log, as the rows are filled towards the
        // bottom.
        w->selected = 3;
        moved = true;
      }
      break;
    case 3:
      moved = backlog_scroll_to(backlog_max_top());
      if (w->selected != 3) {
        w->selected = 3;
        moved = true;
      }
      break;
    default: return false;
  }
  if (moved) AfterMove(*w);
  return moved;
}

bool backlog_row_exists(const int row) {
  const BacklogWindow* const w = Window();
  return w && row >= 0 && row < 4 && w->rows[static_cast<std::size_t>(row)] != nullptr;
}

// Also decides whether the voice marker is drawn, so markers disappear while the thumb is dragged.
// One named voice with a character volume above 0 is enough.
bool backlog_can_replay(const int row) {
  const BacklogWindow* const w = Window();
  if (!w || !w->open || w->scroll_bar.drag_anchor != kNotDragging || !backlog_row_exists(row)) return false;
  if (Settings().VoiceVolume <= 0 || Settings().VoiceMute == 1) return false;
  const LogEntry& entry = *w->rows[static_cast<std::size_t>(row)];
  return std::any_of(entry.voices.begin(), entry.voices.end(), [](const std::u16string& voice) {
    return !voice.empty() && character_voice_volume(voice, false) > 0;
  });
}

BacklogLayout backlog_layout() {
  const MessageMetrics m = message_metrics();
  return {m.scene, m.line, m.pitch, (m.scene.bottom - m.scene.top) / 4};
}

POINT backlog_text_origin(const BacklogLayout& l, const int row, const bool screen) {
  const std::int32_t width = l.scene.right - l.scene.left;
  const std::int32_t height = l.scene.bottom - l.scene.top;
  POINT p{(width - 28 * l.line) / 2, (height / 4 - 4 * l.pitch) / 2 + row * height / 4};
  if (screen) {
    p.x += l.scene.left;
    p.y += l.scene.top;
  }
  return p;
}

namespace test {
MessageDoubles& message_doubles() {
  static MessageDoubles doubles;
  return doubles;
}
}  // namespace test

}  // namespace tovrane::script
