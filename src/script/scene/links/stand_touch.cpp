// The stand records and their per-frame check.
#include "script/scene/links/stand_touch.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/engine/script_call.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "tlib/rounding.h"

namespace tovrane::script {

namespace {

// Turns clicks and idle time on standing pictures into script calls. The commands append to one
// shared list of records; once a frame check_stand_touches resolves each record to its layer by
// name, drops those whose layer is gone and gives the rest to CheckRecord with a single reading of
// cursor and input. CheckRecord only collects function names, and they are called after the walk
// over the list has ended. Anything that keeps a pointer to a record must expect the list to grow,
// shrink or be cleared.
constexpr std::uint32_t kOpaque = 255;

// Two menu systems are asked in turn. The lock covers only the look at the widget list and is
// released on return, so it is not held while scripts run.
bool MenuOpen() {
  if (!CMenu::OpenMenus().empty()) return true;
  const menu2::global_lock_scope_t lock;
  return !menu2::CWidgets::instance().empty();
}

// What the input layer says of this frame: the left button went down, or any key or pad button
// is down.
struct StandInput {
  bool pressed = false;
  bool other = false;
};

StandInput ReadStandInput() {
  StandInput input;
  const DIApplication* const in = DIApplication::Instance();
  // Without an input layer both flags stay false, so nothing is clicked and the idle triggers keep
  // counting down.
  if (!in) return input;
  // Bit 0x80 means down. Comparing with the previous state makes a click last one frame: 0x80
  // after 0x00 is a press, 0x80 after 0x80 is a button still held.
  input.pressed = (in->mouse_state.buttons[0] & 0x80) != 0 && (in->previous_mouse.buttons[0] & 0x80) == 0;
  input.other = std::any_of(std::begin(in->keys), std::end(in->keys), [](const BYTE key) { return (key & 0x80) != 0; }) ||
                std::any_of(std::begin(in->pad.joy.rgbButtons), std::end(in->pad.joy.rgbButtons),
                            [](const BYTE button) { return (button & 0x80) != 0; });
  return input;
}

// The visual area (the scaled logical screen in the back buffer).
bool InVisualArea(const POINT point) {
  const D3DApplication* const app = GetD3DApplication();
  const RECT area = app ? app->view_rect : ShellGlobals().ScreenRect;
  return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

// The layer's scale changes the size of the area but not its offset. With area x 100, w 200, a
// layer at 640 and scale 0.5, the centre is 740 and the half width 50, so x from 690 up to but not
// including 790 hits.
bool InTouchArea(const StandTouchArea& area, const CLayer& layer, const POINT point) {
  const double cx = static_cast<double>(area.x) + layer.position[0];
  const double cy = static_cast<double>(area.y) + layer.position[1];
  const double half_w = static_cast<double>(area.w) * layer.scale[0] * 0.5;
  const double half_h = static_cast<double>(area.h) * layer.scale[1] * 0.5;
  return point.x >= cx - half_w && point.x < cx + half_w && point.y >= cy - half_h && point.y < cy + half_h;
}

// One record's part of the check; the functions to call are gathered, so that a script they run
// may change the records freely.
void CheckRecord(StandRecord& record, const CLayer& layer, const StandInput& input, const POINT cursor,
                 const double dt, std::vector<std::string>& calls) {
  // The top byte of the colour is the alpha. While a stand is faded even slightly (254), clicks
  // are ignored and the idle triggers are held at their full interval, so the wait starts afresh
  // once it is opaque.
  if (layer.color >> 24 != kOpaque) {
    for (StandIdleTrigger& trigger : record.idle_triggers) trigger.remaining = trigger.interval;
    return;
  }
  if (input.pressed && InVisualArea(cursor)) {
    // A hit does not end the search: overlapping areas each add their function, in the order they
    // were added.
    for (const StandTouchArea& area : record.touches)
      if (InTouchArea(area, layer, cursor)) calls.push_back(area.function);
  }
  for (StandIdleTrigger& trigger : record.idle_triggers) {
    // A press counts as activity wherever the cursor is, even outside the visual area. Mouse
    // movement alone does not.
    if (input.pressed || input.other) {
      trigger.remaining = trigger.interval;
      continue;
    }
    // Time past the end is dropped, not carried over: with an interval of 5 s, 0.01 s left and a
    // dt of 0.016, the call is made and the next wait is again a full 5 s.
    trigger.remaining = std::max(0.0, trigger.remaining - dt);
    if (trigger.remaining > 0.0) continue;
    trigger.remaining = trigger.interval;
    calls.push_back(trigger.function);
  }
}

}  // namespace

std::vector<StandRecord>& stand_records() {
  static std::vector<StandRecord> records;
  return records;
}

StandRecord* find_stand_record(const std::u16string& name) {
  const std::u16string& wanted = name.empty() ? current_object_name() : name;
  for (StandRecord& record : stand_records())
    if (record.name == wanted) return &record;
  return nullptr;
}

StandRecord& find_or_add_stand_record(const std::u16string& name) {
  if (StandRecord* record = find_stand_record(name)) return *record;
  // Growing the vector may move the records, so pointers and references obtained earlier must not
  // be used after this.
  StandRecord& record = stand_records().emplace_back();
  record.name = name.empty() ? current_object_name() : name;
  return record;
}

void add_stand_touch(const std::u16string& name, const std::string& function, float x, float y, const float w,
                     const float h) {
  // Example: x 0.5 becomes 640 and, at a display scale of 1.5, is stored as 960, while x 1.0 is
  // already one logical pixel. The width and height are never read as fractions.
  if (std::fabs(x) < 1.0f) x *= static_cast<float>(LogicalScreenWidth);
  if (std::fabs(y) < 1.0f) y *= static_cast<float>(LogicalScreenHeight);
  const float scale = display_scale();
  StandTouchArea area;
  area.function = function;
  area.x = saturate_to_int32(x * scale);
  area.y = saturate_to_int32(y * scale);
  area.w = saturate_to_int32(w * scale);
  area.h = saturate_to_int32(h * scale);
  find_or_add_stand_record(name).touches.push_back(std::move(area));
}

void add_stand_free(const std::u16string& name, const std::string& label, const double value) {
  find_or_add_stand_record(name).free_entries.push_back({label, value, value});
}

void check_stand_touches(const double dt) {
  std::vector<StandRecord>& records = stand_records();
  // Leaving here skips this frame's dt as well, so idle triggers stand still while a menu is open
  // or the page waits; they do not restart.
  if (records.empty() || MenuOpen() || script_process_blocked() || scene_waits().page_wait != 0) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(ShellGlobals().MainWindow, &cursor);
  const StandInput input = ReadStandInput();
  std::vector<std::string> calls;
  for (auto record = records.begin(); record != records.end();) {
    const SceneObject* const object = find_layer(record->name);
    if (!object) {
      // erase returns the following record, so the iterator must not be advanced again on this
      // path.
      record = records.erase(record);
      continue;
    }
    CheckRecord(*record, *object->layer, input, cursor, dt, calls);
    ++record;
  }
  // The list holds copies of the names, so a called function may add or clear records without
  // disturbing this loop.
  for (const std::string& function : calls) CallFunction(function.c_str(), nullptr, 0, nullptr);
}

// Whole records go, so the idle triggers and free entries are lost along with the touch areas.
void clear_touch_areas() { stand_records().clear(); }

}  // namespace tovrane::script
