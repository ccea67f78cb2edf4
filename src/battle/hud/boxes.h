// The notice and query boxes of the battle screen and the camp: small modal menus that live as
// self-removing nodes of a scene core, play the decide or cancel sound when they close and
// then report through their callback. Callers keep the weak reference they are given and wait
// until it expires (the battle adds a query's reference to the core's waiting queue). A core
// that tears its nodes down ends an open box silently. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/hud/has_menu.h"
#include "core/node/pre_shared.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

class notice_msgbox_t : public has_menu_t,
                        public suicider::has_on_suicide,
                        public pre_shared::enable_pre_shared_from_this<notice_msgbox_t> {
 public:
  // Builds the box and, for a non-empty text, its menu: one row per line (a line starting with
  // "+" choosable, without the "+"), moved right by `offset` x 640, listed with the core. An
  // empty text makes no menu and the box is never handed to the core.
  notice_msgbox_t(const std::weak_ptr<notice_msgbox_t>& self, core::core_t& core, const wstring_t& text,
                  std::function<void()> on_close, float offset);

  // Closed by the box itself: "se001" when decided, else "se002", then the callback; a teardown
  // by the owner plays and runs nothing.
  void on_suicide(bool owner_gone) override;

  bool decided = false;
  std::function<void()> close_callback;
};

class query_msgbox_t : public has_menu_t,
                       public suicider::has_on_suicide,
                       public pre_shared::enable_pre_shared_from_this<query_msgbox_t> {
 public:
  // The question as a caption, the yes item (`yes_text`, or battle text 0/1 when empty) and the
  // no item (battle text 0/2), the cursor on yes or no; Y and N answer while the box leads its
  // registry group.
  query_msgbox_t(const std::weak_ptr<query_msgbox_t>& self, core::core_t& core, const wstring_t& question,
                 const wstring_t& yes_text, std::function<void(bool)> on_close, bool default_yes);

  // Closed by the box itself: "se001" for a yes, else "se002", then the callback with the
  // answer; a teardown by the owner plays and runs nothing.
  void on_suicide(bool owner_gone) override;

  bool default_yes;
  bool yes = false;
  std::function<void(bool)> close_callback;

 private:
  // The per-frame hook: the Y and N shortcuts.
  void take_shortcuts(menu2::CMenu2& control);
};

// A notice in `core`; `offset` moves it right in halves of the screen width (0 centred). The
// reference is already expired for an empty text, whose callback never runs.
std::weak_ptr<notice_msgbox_t> show_notice(core::core_t& core, const wstring_t& text, std::function<void()> on_close,
                                           float offset = 0.0f);
// The same with the display text of battle text category 0, `text_id`.
std::weak_ptr<notice_msgbox_t> show_notice(core::core_t& core, std::int32_t text_id, std::function<void()> on_close,
                                           float offset = 0.0f);
// A yes-or-no question; an empty `yes_text` takes the standard one.
std::weak_ptr<query_msgbox_t> show_query(core::core_t& core, const wstring_t& question, const wstring_t& yes_text,
                                         std::function<void(bool)> on_close, bool default_yes);
std::weak_ptr<query_msgbox_t> show_query(core::core_t& core, const wstring_t& question,
                                         std::function<void(bool)> on_close, bool default_yes);

}  // namespace tovrane::Interface
