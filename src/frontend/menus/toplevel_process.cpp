// The "SystemMenu" process: its life, its message handlers, advance and message.
#include "frontend/menus/toplevel_process.h"

#include <utility>

#include "app/dialogs/top_level_caller.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/message_flush.h"
#include "platform/windows/messages.h"

namespace tovrane::frontend {
namespace {

std::weak_ptr<toplevel_t>& ProcessHolder() {
  static std::weak_ptr<toplevel_t> process;
  return process;
}

}  // namespace

std::shared_ptr<toplevel_t> get_toplevel() {
  if (std::shared_ptr<toplevel_t> process = ProcessHolder().lock()) return process;
  auto process = std::make_shared<toplevel_t>();
  ProcessHolder() = process;
  return process;
}

toplevel_t::toplevel_t() : CProcess(kToplevelProcessName) {
  // The shared pointers own the process: its count is never brought to 0 (a reset of the story
  // ends it through its end hook, which releases nothing).
  AddRef();
  capture_backdrop();
  D3DApplication::AddResetCallback(forget_composed_backdrop, this);
  saved_active_menu = CMenu::Current();
  dim_framed_menus();
  make_focus_holder();
  hide_text_boxes();
  stop_sprites();
  refresh_input_and_flush();
}

toplevel_t::~toplevel_t() { end(); }

// A reset of the story ends every process, after it has closed every menu: this one puts back
// what it froze and leaves the stack at once, and a menu opened after the reset gets a process
// of its own on top of the new scene. The handler that is running keeps the object until it
// returns.
void toplevel_t::hook() {
  if (ProcessHolder().lock().get() == this) ProcessHolder().reset();
  end();
  LeaveStack();
}

void toplevel_t::end() {
  if (ended) return;
  ended = true;
  restore_sprites();
  restore_text_boxes();
  release_focus_holder();
  restore_framed_menus();
  D3DApplication::RemoveResetCallback(forget_composed_backdrop, this);
  forget_composed_backdrop(0, 0, this);
  if (backdrop) backdrop->Release();
  backdrop = nullptr;
  refresh_input_and_flush();
  if (repost_toggle) PostMessageW(ShellGlobals().MainWindow, kToggleRepostMessage, 0, 0);
}

int toplevel_t::advance(double seconds) {
  return dispatch_message(ShellGlobals().MainWindow, kToplevelAdvanceMessage, 0, reinterpret_cast<LPARAM>(&seconds))
             ? 1
             : 0;
}

int toplevel_t::message(const HWND window, const UINT message, const WPARAM wparam, const LPARAM lparam) {
  if (message == kToggleRepostMessage) repost_toggle = true;
  return dispatch_message(window, message, wparam, lparam) ? 1 : 0;
}

bool toplevel_t::dispatch_message(const HWND window, const UINT message, const WPARAM wparam, const LPARAM lparam) {
  // A handler may close the last menu, which lets the process go: it stays for the walk. The
  // caller object stays too, and goes after it, so that the listeners still hear of the
  // closing after the process has ended.
  const std::shared_ptr<shell::TopLevelCaller> caller = shell::LockTopLevelCaller();
  const std::shared_ptr<toplevel_t> hold = weak_from_this().lock();
  auto at = handlers.begin();
  while (at != handlers.end()) {
    const std::int32_t key = at->first;
    if (at->second) {
      // A copy: the handler may remove itself (its menu closing) while it runs.
      const message_handler_t handler = at->second;
      if (!handler(window, message, wparam, lparam)) return false;
    }
    at = handlers.upper_bound(key);
  }
  return true;
}

std::unique_ptr<handler_registration_t> add_message_handler(const std::weak_ptr<toplevel_t>& host,
                                                             message_handler_t handler) {
  const std::shared_ptr<toplevel_t> process(host);  // std::bad_weak_ptr when the host is gone
  auto handle = std::make_unique<handler_registration_t>();
  handle->host = process;
  if (!handler) return handle;
  handle->key = --process->next_key;
  process->handlers[handle->key] = std::move(handler);
  return handle;
}

void remove_message_handler(std::unique_ptr<handler_registration_t> handle) {
  if (!handle) return;
  const std::shared_ptr<toplevel_t> process = handle->host.lock();
  if (!process) return;
  const auto at = process->handlers.find(handle->key);
  // The entry stays: keys are not handed out twice in the life of the process.
  if (at != process->handlers.end()) at->second = nullptr;
}

}  // namespace tovrane::frontend
