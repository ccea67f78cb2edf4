// The top-level menu stack, the menu base with its caller object, and the queries and closings
// over the stack.
#include "frontend/menus/toplevel_menu.h"

#include <algorithm>
#include <utility>

#include "core/scene/system_menu_listeners.h"
#include "frontend/menus/message_flush.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/toplevel_process.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/widgets/widgets.h"
#include "script/variables/script_variables.h"

namespace tovrane::frontend {
namespace {

std::weak_ptr<toplevel_menu_t::caller_t>& CallerHolder() {
  static std::weak_ptr<toplevel_menu_t::caller_t> caller;
  return caller;
}

unsigned FontHeight() {
  const double height = menu2::ScreenScale() * 1.25 * 20.0 + 0.5;
  return std::max(10u, static_cast<unsigned>(height));
}

template <class Test>
toplevel_menu_ptr FindMenu(const Test& test) {
  for (const toplevel_menu_ptr& menu : toplevel_menu_stack())
    if (menu && test(*menu)) return menu;
  return nullptr;
}

const save_load_menu_t* AsSlotMenu(const toplevel_menu_t& menu) {
  return dynamic_cast<const save_load_menu_t*>(&menu);
}

toplevel_menu_ptr StandaloneSlotMenu(const int kind) {
  return FindMenu([kind](const toplevel_menu_t& m) {
    const save_load_menu_t* const slots = AsSlotMenu(m);
    return slots && !m.family && slots->kind == kind;
  });
}

bool OnStack(const toplevel_menu_t* const menu) {
  const auto& stack = toplevel_menu_stack();
  return std::any_of(stack.begin(), stack.end(), [menu](const toplevel_menu_ptr& m) { return m.get() == menu; });
}

// Closes a menu the caller found on the stack. A close that left it there would make the
// caller's loop find it again for ever: then it is taken off here.
void CloseFound(const toplevel_menu_ptr& menu, const bool final) {
  menu->close(final);
  if (!OnStack(menu.get())) return;
  auto& stack = toplevel_menu_stack();
  const auto at = std::find(stack.begin(), stack.end(), menu);
  if (at != stack.end()) stack.erase(at);
}

}  // namespace

// ---- The caller object -----------------------------------------------------------------------

toplevel_menu_t::caller_t::~caller_t() {
  notify_toplevel_listeners(false, final);
  while (!deferred.empty()) {
    // Out of the queue before the release: the deferred work may queue more.
    std::shared_ptr<void> next = std::move(deferred.front());
    deferred.pop_front();
    next.reset();
  }
}

std::shared_ptr<toplevel_menu_t::caller_t> get_caller() {
  if (std::shared_ptr<toplevel_menu_t::caller_t> caller = CallerHolder().lock()) return caller;
  auto caller = std::make_shared<toplevel_menu_t::caller_t>();
  // Held before the notice: a listener that opens a menu finds this caller.
  CallerHolder() = caller;
  shell::SetTopLevelCaller(caller);
  notify_toplevel_listeners(true, false);
  return caller;
}

std::shared_ptr<toplevel_menu_t::caller_t> current_caller() { return CallerHolder().lock(); }

// ---- The result writer ------------------------------------------------------------------------

toplevel_menu_t::variable_writer_t::~variable_writer_t() {
  if (name) script::set_script_var(name, value);
}

// ---- The menu base ---------------------------------------------------------------------------

toplevel_menu_t::toplevel_menu_t(const bool family_)
    : caller(get_caller()), family(family_), font_height(FontHeight()), host(get_toplevel()) {
  link_ = std::make_shared<link_t>(link_t{this});
  menu = menu2::make_menu2_ptr(
      menu2::kAutoPair, menu2::kAutoPair,
      [link = link_](menu2::CMenu2& widget, const bool confirmed, const menu2::CMenu2::grid_t* position,
                     const bool alternate) {
        toplevel_menu_t* const self = link->menu;
        if (!self) return;
        // The decision may close the menu; it ends after the call.
        const std::shared_ptr<toplevel_menu_t> hold = self->weak_from_this().lock();
        refresh_input_and_flush();
        self->decide(widget, confirmed, position, alternate);
      });
  final_close = false;
  menu2::CWidgets::instance().NewTopGroup(menu.get());
  menu->SetFontSize(static_cast<int>(font_height));
  if (menu->frame_appearance && menu->frame_appearance->scale != 1.0f) {
    menu->frame_appearance->scale = 1.0f;
    menu->flags |= menu2::kGeometryChanged | menu2::kLayoutParts | menu2::kLayoutFrame;  // a full re-layout
  }
}

toplevel_menu_t::~toplevel_menu_t() {
  link_->menu = nullptr;
  if (final_close && caller) caller->final = true;
  menu.reset();
  host.reset();
  caller.reset();
}

void toplevel_menu_t::close(const bool final) {
  final_close = final;
  auto& stack = toplevel_menu_stack();
  const auto at = std::find_if(stack.begin(), stack.end(), [this](const toplevel_menu_ptr& m) { return m.get() == this; });
  if (at == stack.end()) return;
  // Out of the stack before the release: destroying the menu may open or close others.
  const toplevel_menu_ptr last = std::move(*at);
  stack.erase(at);
}

toplevel_menu_ex::toplevel_menu_ex(const bool family_) : toplevel_menu_t(family_) {
  registration = add_message_handler(host, [this](const HWND window, const UINT message, const WPARAM wparam,
                                                  const LPARAM lparam) {
    // The menu may close itself in its handler; it ends after the call.
    const std::shared_ptr<toplevel_menu_t> hold = weak_from_this().lock();
    return on_message(window, message, wparam, lparam);
  });
}

toplevel_menu_ex::~toplevel_menu_ex() { remove_message_handler(std::move(registration)); }

// ---- The stack -------------------------------------------------------------------------------

std::deque<toplevel_menu_ptr>& toplevel_menu_stack() {
  static std::deque<toplevel_menu_ptr> stack;
  return stack;
}

void open_toplevel_menu(toplevel_menu_ptr menu) {
  if (menu) toplevel_menu_stack().push_front(std::move(menu));
}

bool toplevel_menu_open() { return !toplevel_menu_stack().empty(); }

bool system_family_open() {
  return FindMenu([](const toplevel_menu_t& m) { return m.family; }) != nullptr;
}

bool save_load_menu_open() { return FindMenu([](const toplevel_menu_t& m) { return AsSlotMenu(m) != nullptr; }) != nullptr; }

bool standalone_save_load_menu_open() {
  return FindMenu([](const toplevel_menu_t& m) { return !m.family && AsSlotMenu(m); }) != nullptr;
}

toplevel_menu_ptr standalone_save_menu() { return StandaloneSlotMenu(save_load_menu_t::kSave); }

toplevel_menu_ptr standalone_load_menu() { return StandaloneSlotMenu(save_load_menu_t::kLoad); }

bool close_system_family(const bool final) {
  bool closed = false;
  while (const toplevel_menu_ptr menu = FindMenu([](const toplevel_menu_t& m) { return m.family; })) {
    CloseFound(menu, final);
    closed = true;
  }
  return closed;
}

void close_all_toplevel_menus() {
  auto& stack = toplevel_menu_stack();
  while (!stack.empty()) {
    const toplevel_menu_ptr front = stack.front();
    if (front) CloseFound(front, true);
    else stack.pop_front();
  }
}

}  // namespace tovrane::frontend
