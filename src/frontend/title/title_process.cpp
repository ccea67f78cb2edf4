// The title process: its advance, drawing, window messages and life.
#include "frontend/title/title_process.h"

#include <string>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "app/typed_text.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/shell_globals.h"
#include "device/input/hover_refresh.h"
#include "device/ui/balloon.h"
#include "frontend/menus/toplevel_process.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_draw.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_memory_menu.h"
#include "frontend/title/title_pad.h"
#include "gui/framed/framed_menu.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "script/protocol/script_stack.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/layer_creators.h"
#include "script/variables/script_variables.h"

namespace tovrane::frontend {
namespace {

// The current title process, set by exec_title_process and cleared before its data is torn down.
// Comparing it with `this` tells a running method whether a script has ended its title.
CTitleProcess* g_title_process = nullptr;
// Cleared at the start of each advance and set by draw(), so advance can tell whether the title
// was already drawn during this step.
bool g_drawn_this_step = false;

// Typed on the title, every name counts as seen until the flags are loaded again.
constexpr char kEveryNameSeenWord[] = "brisktan";
// The script variable that carries the clicked item's result or the chosen menu line; it is set
// before the label that may read it is called.
constexpr char kResultVariable[] = "Result";
// The cursor shapes over a clickable item and elsewhere.
constexpr int kShapeClickable = 2, kShapeArrow = 1;

bool ValidItem(const CTitleData& data, const std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < data.items.size();
}

// The topmost item with that result (left or right) whose rectangle holds the point; -1 none.
std::int32_t ClickableAt(const CTitleData& data, const POINT point, std::int32_t CTitleItem::*result) {
  // Items without the asked result are passed over, unlike in title_hit_test, so a decorative
  // picture on top does not hide a clickable one below it.
  for (std::size_t i = data.items.size(); i-- > 0;) {
    const CTitleItem& item = *data.items[i];
    if (item.*result != -1 && title_rect_contains(item.rect, point.x, point.y)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void RunEffects(const double seconds) {
  core::update_effect_view();
  core::apply_effect_lights();
  core::update_all_effects(seconds);
  // The view-changed marks are cleared last, after the effects have been updated for this frame.
  auto& view = core::effect_table_state().view_changed;
  view[0] = view[1] = 0;
}

// The scripts and the advance run between frames: the drawing gets a scene of its own.
void DrawInOwnScene(CTitleProcess& process) {
  const scoped_scene_t scene;
  process.draw();
}

// The screen as the story's background.
void CaptureForStory() { script::create_capture_layer(nullptr, nullptr, 1.0f, 0); }

// A label of a script file, or of the script on top of the script stack for no name.
void CallLabel(const std::u16string& script, const std::string& label) {
  script::call_script_path(script.empty() ? std::u16string() : script::ScriptPath(script), label);
}

// Gives each name list a full byte, whatever number of names it has. `seen` is left alone and
// nothing is saved, so the effect lives in memory alone.
void MarkEveryNameSeen() {
  TitleFlagState& flags = title_flags();
  flags.flags.assign(flags.names.size(), 0xFF);
}

// Shared by the destructor and release_title_process. It also works when the balloon, the menu or
// the data is already gone.
void EndTitleData() {
  close_title_balloon();
  close_me_menu();
  release_title_data();
}

// Looks the stored pointer up among the open menus rather than trusting that it is non-null.
bool MemoryMenuListed() {
  CMenu* const menu = me_menu_state().menu;
  if (!menu) return false;
  for (const CMenu* const open : CMenu::OpenMenus())
    if (open == menu) return true;
  return false;
}

// Cursor coordinates are relative to the screen, while item rectangles are compared in the
// window's client area, hence the conversion.
POINT PointerInClient(const HWND window) {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(window, &point);
  return point;
}

// Keeps the process for the length of an advance: a script it calls may end it.
class ProcessHold {
 public:
  // The extra reference keeps the object alive until the advance returns, even if a script
  // releases the title. It also keeps its address from being reused by a new title, which the
  // comparison with g_title_process relies on.
  explicit ProcessHold(CProcess& process) : process_(process) { process_.AddRef(); }
  ~ProcessHold() { process_.Release(); }
  ProcessHold(const ProcessHold&) = delete;
  ProcessHold& operator=(const ProcessHold&) = delete;

 private:
  CProcess& process_;
};

}  // namespace

CTitleProcess::CTitleProcess() : CProcess(kTitleProcessName) {}

CTitleProcess::~CTitleProcess() {
  // After release_title_process the global is already null and the data gone, so there is nothing
  // left to do. The rest runs when the process is destroyed by another route; without the check, a
  // late destruction would delete a newer title's data.
  if (g_title_process != this) return;
  g_title_process = nullptr;
  EndTitleData();
}

int CTitleProcess::advance(const double seconds) {
  const ProcessHold hold(*this);
  g_drawn_this_step = false;
  if (TypedTextEndsWith(kEveryNameSeenWord)) {
    ClearTypedText();
    MarkEveryNameSeen();
  }
  // The input is posted to the window's queue, not handled here; message() sees it when the queue
  // is next served.
  title_pad_input(seconds);
  if (CTitleData* const data = title_data()) {
    data->hover_time += seconds;
    step_title_anim_clocks(*data, seconds);
  }
  RunEffects(seconds);
  // The data is fetched again after each stage instead of being kept across calls that may replace
  // it.
  if (const CTitleData* const data = title_data(); data && data->exit_requested) {
    // Drawn and captured before the release, because the release deletes the items and textures
    // that make up the picture. `hold` keeps this object valid up to the return.
    DrawInOwnScene(*this);
    CaptureForStory();
    release_title_process();
    return 1;
  }
  // Labels are called while the title is on top. False means that a script ended this title, so no
  // further state is touched.
  if (IsTopProcess(kTitleProcessName) && !call_chosen_scripts()) return 1;
  // If the title was already drawn in this step, the sleep waits for the next advance. The
  // top-level process above the title does not put it to sleep. activate_title_mouse sets both
  // fields again.
  if (!g_drawn_this_step && !IsTopProcess(kTitleProcessName) && !IsTopProcess(kToplevelProcessName)) {
    // The story runs above: the title leaves its picture behind and sleeps until woken.
    DrawInOwnScene(*this);
    CaptureForStory();
    alive = 0;
    draw_flag = 0;
  }
  return 1;
}

bool CTitleProcess::call_chosen_scripts() {
  bool item_called = false;
  // `decided` is an index into a list that scripts may replace, so it is checked against the
  // present size first.
  if (CTitleData* const data = title_data(); data && ValidItem(*data, data->decided)) {
    const CTitleItem& item = *data->items[static_cast<std::size_t>(data->decided)];
    // An item without a label calls nothing and leaves `decided` as it is.
    if (!item.label.empty()) {
      // Copied because the called script may replace the items, which deletes this one; references
      // into it would dangle during the call.
      const std::u16string script = item.script;
      const std::string label = item.label;
      // Cleared before the call: afterwards the data may be gone, and an uncleared index would
      // call the label again on the next advance.
      data->decided = -1;
      item_called = true;
      CallLabel(script, label);
      if (g_title_process != this) return false;
    }
  }
  bool memory_called = false;
  if (const std::int32_t line = me_menu_state().chosen; line != -1) {
    script::set_script_var(kResultVariable, line);
    close_title_balloon();
    // Resets `chosen` to -1, so the line is reported once; the local copy in `line` is already in
    // the result variable.
    close_me_menu();
    memory_called = true;
    CallLabel(u"title", "_mecall");
    if (g_title_process != this) return false;
  }
  // The scripts may have changed the screen, so it is drawn again at once. The story's background
  // is captured after an item's call but not after a memory menu call alone.
  if (item_called || memory_called) {
    DrawInOwnScene(*this);
    if (item_called) CaptureForStory();
  }
  return true;
}

int CTitleProcess::draw() {
  g_drawn_this_step = true;
  draw_title_items();
  // The balloon is drawn after the items so that it lies over them.
  if (CBalloon* const balloon = title_balloon()) CBalloon::Draw(balloon);
  return 1;
}

int CTitleProcess::message(const HWND window, const UINT message, const WPARAM wparam, LPARAM) {
  // A dialog box or an open memory menu keeps the title from handling any message, so clicks meant
  // for them do not reach the items beneath.
  if (ShellState().dialog_box_mode != 0 || MemoryMenuListed()) return 1;
  const POINT pointer = PointerInClient(window);
  const bool suppressed = title_pad_state().input_suppressed;
  MeMenuState& memory = me_menu_state();
  CTitleData* const data = title_data();
  switch (message) {
    case WM_KEYDOWN: {
      // While a framed menu is current, the up and down arrows belong to it and must not move the
      // title's cursor as well.
      const bool menu_arrow = (wparam == VK_UP || wparam == VK_DOWN) && CMenu::Current() != nullptr;
      // `key_held` stays set after the memory menu closes, so repeats of the key that closed it
      // are ignored until a key-up. The menu key is handled as Escape.
      if (data && !suppressed && !menu_arrow && !memory.key_held)
        data->cursor.on_key(window, pointer, static_cast<std::int32_t>(wparam == VK_APPS ? VK_ESCAPE : wparam));
      return 1;
    }
    case WM_KEYUP:
      memory.key_held = false;
      return 1;
    case WM_MOUSEMOVE:
      if (data) on_mouse_move(pointer);
      return 0;
    case WM_LBUTTONDOWN:
      if (suppressed) return 1;
      // A second button-down before the release is ignored, including one that follows a memory
      // menu choice, which sets `left_held` itself.
      if (data && !data->left_held) {
        data->left_held = true;
        const std::int32_t hit = title_hit_test(*data, pointer);
        if (hit != -1) data->hover = hit;
        data->press = hit;
      }
      return 0;
    case WM_LBUTTONUP:
      // Cleared before the suppression test, so a release during suppression still ends the hold.
      if (data) data->left_held = false;
      if (suppressed) return 1;
      return on_left_up(pointer);
    case WM_RBUTTONDOWN:
      if (suppressed) return 1;
      return on_right_down(pointer);
    case WM_RBUTTONUP:
      // The right button can cancel the memory menu, and that close sets `key_held`; no key-up
      // would follow, so the button's release clears it here.
      memory.key_held = false;
      if (data) data->right_held = false;
      return 0;
    default:
      return 1;
  }
}

// Needs current title data; message() checks for it before calling.
void CTitleProcess::on_mouse_move(const POINT pointer) {
  CTitleData& data = *title_data();
  const bool was_clickable = clickable_hover(data);
  const std::int32_t before = data.hover;
  update_title_hover(data, pointer);
  const bool clickable = clickable_hover(data);
  SetCursorShape(clickable ? kShapeClickable : kShapeArrow);
  // Sounds when the pointer arrives on a clickable item or goes straight from one to another: from
  // item 2 to item 5 it plays, and moving about within item 5 is silent.
  if (clickable && (!was_clickable || data.hover != before)) PlaySoundEffect(u"se004");
}

int CTitleProcess::on_left_up(const POINT pointer) {
  CTitleData* const data = title_data();
  if (!data) return 0;
  // The press stored the topmost item of any kind, while this finds the topmost clickable one.
  // With a decorative item 7 over a clickable item 3, the press is 7 and the release finds 3, so
  // only the hover moves.
  const std::int32_t found = ClickableAt(*data, pointer, &CTitleItem::left_result);
  if (found == -1) {
    data->press = -1;
    const std::int32_t hover = title_hit_test(*data, pointer);
    if (hover != data->hover) {
      data->hover = hover;
      data->hover_time = 0.0;
      close_title_balloon();
    }
  } else if (data->press != found) {
    // Pressed elsewhere (or nowhere): the release only moves the hover.
    data->hover = found;
    data->press = -1;
  } else {
    // Pressed and released on the same item. The decision is just recorded here;
    // call_chosen_scripts calls the label during an advance, outside message handling.
    data->selected = data->hover = data->decided = found;
    data->press = -1;
    script::set_script_var(kResultVariable, data->items[static_cast<std::size_t>(found)]->left_result);
    PlaySoundEffect(u"se001");
  }
  return 0;
}

// Acts on the press, not the release, and `right_held` stops it from acting twice before the
// button is let go. It sets `decided` but leaves `selected` unchanged, and the item's label is
// called just as after a left click.
int CTitleProcess::on_right_down(const POINT pointer) {
  CTitleData* const data = title_data();
  if (!data || data->right_held) return 0;
  data->right_held = true;
  const std::int32_t found = ClickableAt(*data, pointer, &CTitleItem::right_result);
  if (found == -1) return 0;
  data->decided = found;
  script::set_script_var(kResultVariable, data->items[static_cast<std::size_t>(found)]->right_result);
  PlaySoundEffect(u"se002");
  return 0;
}

CTitleProcess* title_process() { return g_title_process; }

void exec_title_process() {
  if (!g_title_process) {
    g_title_process = new CTitleProcess();
    // The end of the last title closed its memory menu, which marks a key held: a new title has
    // no menu whose key could still be down, and would otherwise lose its first key press.
    me_menu_state().key_held = false;
  }
  // Without title data the process exists but has nothing to show, so the result variable and the
  // hover stay untouched.
  if (!title_data()) return;
  script::set_script_var(kResultVariable, 0);
  post_hover_refresh(ShellGlobals().MainWindow);
}

void activate_title_mouse() {
  if (!g_title_process) return;
  post_hover_refresh(ShellGlobals().MainWindow);
  // Buttons still down from the story that ran above are ignored until title_pad_input finds all
  // the watched ones released.
  title_pad_state().input_suppressed = true;
  g_title_process->alive = 1;
  g_title_process->draw_flag = 1;
}

void release_title_process() {
  CTitleProcess* const process = g_title_process;
  if (!process) return;
  // Cleared first, so a destructor run by the Release below does not end the data a second time,
  // and an advance still in progress can see that its title has ended. Release comes last because
  // it may delete the process.
  g_title_process = nullptr;
  EndTitleData();
  process->Release();
}

}  // namespace tovrane::frontend
