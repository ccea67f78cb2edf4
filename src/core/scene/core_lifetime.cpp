// A scene core's construction and destruction, its messages and the shared state of all cores.
#include <cmath>

#include "app/shell_state.h"
#include "core/debugdraw/debug_overlay.h"
#include "core/input/input_cursor.h"
#include "core/scene/core.h"
#include "core/scene/scene_nodes.h"
#include "core/scene/system_menu_listeners.h"
#include "core/scene3d/has_3d.h"
#include "core/services/cursor_registry.h"
#include "core/sound/buffer_cache.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"

namespace tovrane::core {
namespace {

constexpr UINT kSettingsChanged = 0x416;  // posted by the shell after the settings changed
constexpr double kInputLockSeconds = 0.25;
constexpr int kDestructionRounds = 10;
// Rounds after those while a release still parks something: far more than any real chain is
// deep, and a bound all the same.
constexpr int kFinalRounds = 1'000'000;

// Every live core shares one state; the first core makes it and the last one ends it.
std::shared_ptr<core_t::state_maker_t> SharedState() {
  static std::weak_ptr<core_t::state_maker_t> shared;
  std::shared_ptr<core_t::state_maker_t> state = shared.lock();
  if (!state) {
    state = std::make_shared<core_t::state_maker_t>();
    const HWND main_window = ShellGlobals().MainWindow;
    state->foreground = main_window != nullptr && GetForegroundWindow() == main_window;
    shared = state;
  }
  return state;
}

bool NoVerticalSync() {
  const D3DApplication* const app = GetD3DApplication();
  return app && (app->presentation_interval & 0x8000000Fu) == D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Releases everything in a vector of owners. Destroying an object may park others: they go
// into the fresh vector left in its place, for the next release.
template <class T>
void ReleaseAll(std::vector<T>& owners) {
  std::vector<T> doomed = std::move(owners);
  owners.clear();
  doomed.clear();
}

// Gives up the objects without releasing them: the last resort of a release chain that does not end.
template <class T>
void Abandon(std::vector<T>& owners) {
  new std::vector<T>(std::move(owners));
  owners.clear();
}

}  // namespace

void core_t::release_graveyard() { ReleaseAll(graveyard_); }

core_t::core_t(const std::weak_ptr<core_t>& self, has_3d_t* const part_3d, script_queue_t* const script_queue)
    : part_3d_(part_3d),
      script_queue_(script_queue),
      shared_state_(SharedState()),
      draw_list_(std::make_shared<draw::container_t>()),
      advance_list_(std::make_shared<advancer::container_t>()),
      input_list_(std::make_shared<inputter::container_t>()),
      input_cursor_(std::make_unique<input_info::input_inf_t>()),
      debug_(std::make_shared<debugdraw::debug_t>(draw_list_, *input_list_)),
      creation_time_(GetHighResolutionTime()),
      no_vertical_sync_(NoVerticalSync()) {
  weak_this_ = self;
  const ShellStateRecord& shell = ShellState();
  const auto letterbox =
      std::make_shared<letterbox_t>(ShellGlobals().ScreenRect, shell.client_width, shell.client_height);
  draw_list_->add(letterbox);
  suicider::adopt(holder_list_, letterbox);
  const auto restore = std::make_shared<restore_t>();
  draw_list_->add(restore);
  suicider::adopt(holder_list_, restore);
  add_toplevel_listener(&core_t::on_toplevel_menus, this);
  register_scene(*this);
  refresh_cursor();
}

core_t::~core_t() {
  remove_toplevel_listener(&core_t::on_toplevel_menus, this);
  release_owned_objects();
  for (int round = 0; round < kDestructionRounds; ++round) {
    life_list_.entries.clear();
    life_list_.purge_threshold = 8;
    advance_list_->clear();
    input_list_->clear();
    draw_list_->clear();
    release_owned_objects();
  }
  // A release may still have parked something: nothing may be left for the members' own
  // destruction, which would release it into a dying core.
  int round = 0;
  for (; owns_objects() && round < kFinalRounds; ++round) release_owned_objects();
  if (round > 0) LogPrintfW(u"core_t: %d more release rounds at the end of a scene", round);
  if (owns_objects()) {
    LogPrintfW(u"core_t: objects still parked after %d rounds are left unreleased", kFinalRounds);
    Abandon(graveyard_);
    Abandon(timed_);
    Abandon(keep_);
  }
}

bool core_t::owns_objects() const {
  return !graveyard_.empty() || !timed_.empty() || !keep_.empty() || !holder_list_.empty();
}

void core_t::release_owned_objects() {
  release_graveyard();
  ReleaseAll(timed_);
  ReleaseAll(keep_);
  suicider::release_all(holder_list_);
}

void core_t::on_toplevel_menus(const bool opened, bool, void* const user) {
  state_maker_t& shared = static_cast<core_t*>(user)->shared_state();
  if (opened) shared.inactive_once = true;
  else shared.input_lock = kInputLockSeconds;
}

bool core_t::message(const HWND window, const UINT message, const WPARAM wParam) {
  if (message == WM_ACTIVATE && window == ShellGlobals().MainWindow) {
    shared_state_->foreground = wParam != 0;
    if (wParam != 0) shared_state_->input_lock = kInputLockSeconds;
    else shared_state_->inactive_once = true;
  } else if (message == kSettingsChanged) {
    const std::shared_ptr<core_t> keep_alive = shared_from_this();  // a callback may end the scene
    run_callbacks();
    if (!sound::buffer_cache_is_empty()) sound::empty_buffer_cache();
  }
  return true;
}

void core_t::run_callbacks() {
  for (std::size_t index = 0; index < callbacks_.size();) {
    if (callbacks_[index].owner.expired()) {
      callbacks_.erase(callbacks_.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    const std::function<void()> call = callbacks_[index].call;  // the call may register more
    call();
    ++index;
  }
}

void core_t::suppress_input() {
  if (shared_state_->foreground) {
    shared_state_->inactive_once = true;
    shared_state_->input_lock = kInputLockSeconds;
  }
  if (shared_state_->current_state) shared_state_->current_state->accepts_input = false;
}

bool core_t::is_waiting() {
  auto& waiting = shared_state_->waiting;
  while (!waiting.empty() && waiting.front().expired()) waiting.pop_front();
  return !waiting.empty();
}

void core_t::refresh_input() {
  if (part_3d_) part_3d_->attach(*this);
  if (DIApplication* const input = DIApplication::Instance()) input->Update(ShellState().dialog_box_mode != 0);
}

void stepping::core_t::restart_step() {
  step_owner.reset();
  raise_scene(*this);
  refresh_cursor();
  refresh_input();
  shared_state().skip_once = true;
}

}  // namespace tovrane::core
