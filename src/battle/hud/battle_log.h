// The battle's scrolling log and its log window. The scrolling log (`dynamic_log_t`) is a band
// at the bottom of the screen holding up to five lines, newest at the bottom: a line stays two
// seconds, then climbs out of the band and fades; the log removes itself when its last line has
// gone. Every line also enters the cockpit's history, which the log window (`stable_log_t`)
// lists. While the narrowing token lives the band ends short of the screen's right edge.
// Main thread only; the logs remove themselves through the suicider protocol.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit.h"
#include "battle/hud/has_menu.h"
#include "core/node/advancer.h"
#include "core/node/bone.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "gui/widget/font_text.h"
#include "gui/widget/widget_draw.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

class dynamic_log_t : public suicider::node_t,
                      public advancer::node_t,
                      public draw::has_children_t,
                      public pre_shared::enable_pre_shared_from_this<dynamic_log_t> {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff8007;
  static constexpr std::size_t shown_lines = 5;

  struct line_t {
    std::weak_ptr<const void> hold;  // while alive the line stays
    double timer = 2.0;              // seconds before it starts to leave
    double row = 5.0;                // row 5 rests on the screen's bottom edge
    std::shared_ptr<widget::font_text_t> text;
  };

  // Joins the core's advance and draw lists and its holder list; starts invisible, narrow while
  // the narrowing token lives.
  dynamic_log_t(const std::weak_ptr<dynamic_log_t>& self, core::core_t& core);

  // Pulls the lines there are up to rows 4, 3, ... (none moves down), gives every line still
  // waiting its two seconds again, keeps at most four of them and appends `text` on row 5.
  void push_line(const wstring_t& text, const std::weak_ptr<const void>& hold);
  // The keep token, made when none lives: while it lives the log hides and its lines wait.
  std::shared_ptr<void> keep_token();
  // The band's two forms: wide to the screen's right edge, or narrow (ending at 1060 with a
  // fade to 1084).
  void set_narrow(bool narrow);
  bool narrow() const { return narrow_; }

  // On running frames: the lines' timers, their climb and fade, the band's opacity; removes
  // the log once no line is left.
  void advance(const advancer::state_t& state) override;
  // The lines' texts, then the band's screen vertices (snapped to whole pixels).
  void prepare(const draw::state_t& state) override;
  // The band as one fan of eight triangles, then the lines.
  void draw(const draw::state_t& state) override;

  const std::array<widget::plain_vertex_t, 10>& screen_vertices() const { return screen_; }

  std::deque<line_t> lines;
  core::core_t* core;

 private:
  void place_row(line_t& line, double row);

  std::array<D3DXVECTOR3, 10> template_{};
  std::array<D3DCOLOR, 10> template_colour_{};
  std::array<widget::plain_vertex_t, 10> screen_{};
  bool narrow_ = false;
  std::weak_ptr<int> keep_;
};

class stable_log_t : public has_menu_t,
                     public suicider::has_on_suicide,
                     public pre_shared::enable_pre_shared_from_this<stable_log_t> {
 public:
  // The window over `history` (sorted), its cursor on the first line when `cursor_flag` is
  // positive, else nowhere; listed with the core.
  stable_log_t(const std::weak_ptr<stable_log_t>& self, core::core_t& core, std::int32_t cursor_flag,
               std::function<void()> on_close, const std::vector<cockpit_t::log_entry_t>& history);

  // Closed by the window itself: the close callback; a teardown by the owner runs nothing.
  void on_suicide(bool owner_gone) override;

  std::function<void()> close_callback;

 private:
  std::shared_ptr<menu2::CVirtual> close_button_storage_;
};

// The narrowing token while one lives.
std::weak_ptr<int>& narrowing_token();

// The plain text of a text with colour, icon and tag mark-up ("[...]", "{...}", "<...>"):
// the mark-up dropped, a doubled opener kept as one character, every line break (CR, LF or
// CR LF) one LF, cut to `capacity` - 1 characters.
std::u16string plain_log_text(const wstring_t& text, std::size_t capacity);

}  // namespace tovrane::Interface
