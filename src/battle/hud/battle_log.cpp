// The scrolling log: its lines, their climb and fade, the band's two forms and its drawing; the
// cockpit's log line and the narrowing token.
#include "battle/hud/battle_log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "battle/system/turn_log.h"
#include "core/graphic/matrices.h"
#include "core/scene/core.h"
#include "gui/menu2/base/draw_scopes.h"
#include "tlib/rounding.h"
#include "tlib/text/grapheme.h"

namespace tovrane::Interface {
namespace {

// Keeps log lines oldest first, each with a row, a timer and an optional hold, and ends itself
// once none is left. push_line moves older lines up and adds the new one; advance runs the timers,
// climbs and fades, and steers the band's alpha; prepare turns the band into screen vertices that
// draw then uses. cockpit_t::log finds or makes the log and feeds it. Two tokens steer it by
// lifetime alone: the narrowing token sets the band's form, and the keep token stops the timers
// and hides the log.
constexpr double line_seconds = 2.0;
constexpr double newest_row = 5.0;
// A line's y is (row - 5) * 24, so row 5 lies at 0 and row 0 at -120, the top of the solid band;
// the fade reaches one row higher.
constexpr float row_pixels = 24.0f;
constexpr std::uint32_t line_text_size = 20;
constexpr D3DCOLOR band_colour = 0x80000000;
constexpr float wide_width = 1280.0f, narrow_width = 1060.0f, narrow_fade_end = 1084.0f;
constexpr float band_top = -120.0f, fade_top = -144.0f;

// The band's outline in the log's own coordinates: W the band's width, F the end of its
// right-hand fade.
void fill_band_template(std::array<D3DXVECTOR3, 10>& at, std::array<D3DCOLOR, 10>& colour, const float w,
                        const float f) {
  // Drawn as a fan around point 0, the solid band's top right corner; point 9 repeats point 1 to
  // close it. In the wide form W equals F, so the right-hand fade has no width.
  const float xs[10] = {w, w, 0.0f, 0.0f, 0.0f, w, f, f, f, w};
  const float ys[10] = {band_top, 0.0f, 0.0f, band_top, fade_top, fade_top, fade_top, band_top, 0.0f, 0.0f};
  const D3DCOLOR colours[10] = {band_colour, band_colour, band_colour, band_colour, 0, 0, 0, 0, 0, band_colour};
  for (std::size_t i = 0; i < 10; ++i) {
    at[i] = D3DXVECTOR3(xs[i], ys[i], 0.0f);
    colour[i] = colours[i];
  }
}

// A pixel edge of the band: its outer edges outwards (left and top down, right and bottom up),
// inner ones to the nearest whole pixel; then half a pixel up and left.
float snap_band_edge(const float value, const int outward) {
  // For 10.3, a left or top edge gives 9.5, a right or bottom edge 10.5 and an inner edge 9.5.
  const float whole = outward < 0 ? std::floor(value) : outward > 0 ? std::ceil(value) : round_even_float(value);
  return whole - 0.5f;
}

// The text without the white space (ICU's space class) at its ends; empty when all blank.
wstring_t trim_log_text(const wstring_t& text) {
  const std::u16string whole = widget::menu::to_u16(text);
  std::size_t begin = 0, end = whole.size();
  while (begin < end && GRAPHEME::IsSpace(whole[begin])) ++begin;
  while (end > begin && GRAPHEME::IsSpace(whole[end - 1])) --end;
  if (begin == 0 && end == whole.size()) return text;
  return to_basic_string_t(std::u16string_view(whole).substr(begin, end - begin));
}

}  // namespace

std::weak_ptr<int>& narrowing_token() {
  // Only a weak reference, so the narrow form lasts as long as somebody holds the token from
  // shared_counter_setup.
  static std::weak_ptr<int> token;
  return token;
}

dynamic_log_t::dynamic_log_t(const std::weak_ptr<dynamic_log_t>& self, core::core_t& core)
    : advancer::node_t(0), draw::has_children_t(draw_priority, 1.0f), core(&core) {
  // The log's origin is at y 720, and the template's negative y values run up from there.
  matrix = graphic::make_translation_matrix(0.0f, 720.0f);
  alpha = 0.0;
  set_narrow(!narrowing_token().expired());
  // The log enters the core's lists only if its own shared pointer can already be locked during
  // construction, so it has to be made in a way that allows this, as cockpit_t::log does with
  // pre_shared::make.
  if (const std::shared_ptr<dynamic_log_t> me = self.lock()) {
    core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
    core.draw_list().add(std::static_pointer_cast<draw::node_t>(me));
    suicider::adopt(core.holder_list(), me);
  }
}

void dynamic_log_t::set_narrow(const bool narrow) {
  narrow_ = narrow;
  fill_band_template(template_, template_colour_, narrow ? narrow_width : wide_width,
                     narrow ? narrow_fade_end : wide_width);
}

void dynamic_log_t::place_row(line_t& line, const double row) {
  if (row == line.row) return;
  line.row = row;
  line.text->set_position(D3DXVECTOR2(0.0f, static_cast<float>((row - newest_row) * row_pixels)));
}

void dynamic_log_t::push_line(const wstring_t& text, const std::weak_ptr<const void>& hold) {
  double target = newest_row - 1.0;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line, target -= 1.0) {
    // The last line goes to row 4 at most, the one before to 3, and so on; a line already higher
    // stays. Rows 3 and 5 become 3 and 4.
    place_row(*line, std::min(line->row, target));
    // A line whose time is still running gets the full two seconds again; one that has run out
    // goes on leaving.
    if (line->timer > 0.0) line->timer = line_seconds;
  }
  while (lines.size() > shown_lines - 1) lines.pop_front();
  line_t& added = lines.emplace_back();
  added.hold = hold;
  added.text = std::make_shared<widget::font_text_t>(line_text_size, D3DXVECTOR2(0.0f, 0.0f), 0xFFFFFFFF, 1.0);
  added.text->set_align(-1, 2);
  add_child(added.text);
  added.text->set_text(text);
}

std::shared_ptr<void> dynamic_log_t::keep_token() {
  std::shared_ptr<int> token = keep_.lock();
  if (!token) {
    token = std::make_shared<int>(0);
    keep_ = token;
  }
  return token;
}

void dynamic_log_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (lines.empty()) {
    suicide();  // may release this log
    return;
  }
  const double dt = state.delta;
  const bool kept = !keep_.expired();
  // While the keep token is held the timers stand still, but lines whose time is already up still
  // climb and fade.
  if (dt > 0.0 && !kept) {
    for (line_t& line : lines) line.timer -= dt;
  }
  bool held = false;
  // count is the number of lines kept so far, next the row just below the last line that stays
  // put, and band the alpha the band should reach.
  double count = 0.0, next = 1.0, band = 0.0;
  for (auto line = lines.begin(); line != lines.end();) {
    if (line->timer > 0.0 || !line->hold.expired()) {
      next = line->row + 1.0;
      count += 1.0;
      held = true;
      band = 1.0;
      ++line;
      continue;
    }
    // An expired line climbs one row per second until it meets the lines above: with a held line
    // at row 1, one at row 3 stops at 2. With none held above, it stops at its own place in the
    // list.
    place_row(*line, std::max(held ? next : count, line->row - dt));
    // Fading starts only above row 1 and takes a second from full alpha, so lines leave from the
    // top.
    if (line->row < 1.0) {
      const double faded = std::min(1.0, line->text->alpha() - dt);
      if (faded <= 0.0) {
        line = lines.erase(line);
        continue;
      }
      line->text->set_alpha(faded);
      // The band stays full until a fading line falls below half alpha; at 0.25 it allows 0.5.
      band = std::max(band, std::min(1.0, 2.0 * faded));
    } else {
      band = 1.0;
    }
    count += 1.0;
    if (held) next += 1.0;
    ++line;
  }
  if (lines.empty()) {
    suicide();  // may release this log
    return;
  }
  // The band hides or appears in 0.2 seconds and otherwise fades in half a second; the clamps stop
  // it at its target.
  if (kept) {
    alpha = std::max(alpha - 5.0 * dt, 0.0);
  } else if (alpha < band) {
    alpha = std::min(alpha + 5.0 * dt, band);
  } else if (alpha > band) {
    alpha = std::max(alpha - 2.0 * dt, band);
  }
}

void dynamic_log_t::prepare(const draw::state_t& state) {
  has_children_t::prepare(state);
  // Tested at each prepare, because letting go of the token calls nothing here.
  if (narrow_ && narrowing_token().expired()) set_narrow(false);
  const draw::state_t own = child_state(state);
  // The outermost x, W or F; in the narrow form this makes W an inner edge, rounded to the nearest
  // pixel.
  const float right = std::max(template_[0].x, template_[6].x);
  for (std::size_t i = 0; i < template_.size(); ++i) {
    const D3DXVECTOR3& local = template_[i];
    D3DXVECTOR3 at = local;
    if (own.transform) D3DXVec3TransformCoord(&at, &local, own.transform.get());
    const int x_out = local.x == 0.0f ? -1 : local.x == right ? 1 : 0;
    const int y_out = local.y == fade_top ? -1 : local.y == 0.0f ? 1 : 0;
    // The band's alpha byte of 128 becomes 64 when the log's alpha is 0.5.
    const double shade = std::nearbyint(static_cast<double>(template_colour_[i] >> 24) * own.alpha);
    const auto alpha_byte = static_cast<D3DCOLOR>(std::clamp(shade, 0.0, 255.0));
    screen_[i] = {snap_band_edge(at.x, x_out), snap_band_edge(at.y, y_out), 0.0f, 1.0f,
                  alpha_byte << 24 | (template_colour_[i] & 0x00FFFFFFu)};
  }
}

void dynamic_log_t::draw(const draw::state_t& state) {
  // Point 0 has the solid band's colour, so its alpha tells whether any of the band shows.
  if (widget::visible(screen_[0].color)) {
    const menu2::draw_2d_scope_t scope(false);
    widget::draw_plain_fan(screen_.data(), static_cast<int>(screen_.size()));
  }
  has_children_t::draw(state);
}

// ---- The cockpit's log line and the narrowing token -----------------------------------------

void cockpit_t::log(const std::int32_t first, const std::int32_t second, const wstring_t& text,
                    const std::weak_ptr<const void>& hold) {
  const u8string_t recorded = wstring_to_u8string(text);
  record_cockpit_call("log " + std::to_string(first) + " " + std::to_string(second) + " " +
                      (recorded.empty() ? std::string() : reinterpret_cast<const char*>(recorded.c_str())));
  const wstring_t trimmed = trim_log_text(text);
  // A blank text is dropped unless its hold is alive; with one it still takes a row, but the test
  // below keeps it out of the history.
  if (trimmed.empty() && hold.expired()) return;
  const wstring_t& interned = *log_texts.insert(trimmed).first;
  if (!interned.empty()) {
    log_history.push_back({first, second, interned});
    log_history_changed = true;
    battle::note_turn_log_line(interned);
  }
  // The cockpit has only a weak reference, so a log that has ended is replaced here by a new one.
  std::shared_ptr<dynamic_log_t> shown = dynamic_log.lock();
  if (!shown) {
    shown = pre_shared::make<dynamic_log_t>(*core);
    // With this token in log_keep the new log stays hidden and its timers wait until the token is
    // let go.
    if (!log_keep_off) log_keep.push_back(shown->keep_token());
    dynamic_log = shown;
  }
  shown->push_line(interned, hold);
}

std::shared_ptr<int> cockpit_t::shared_counter_setup() {
  std::shared_ptr<int> token = narrowing_token().lock();
  if (!token) {
    token = std::make_shared<int>(0);
    narrowing_token() = token;
  }
  // A log already shown is switched at once; one made later reads the token in its constructor.
  if (const std::shared_ptr<dynamic_log_t> shown = dynamic_log.lock(); shown && !shown->narrow())
    shown->set_narrow(true);
  return token;
}

}  // namespace tovrane::Interface
