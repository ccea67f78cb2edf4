// The description balloon: its construction, show and sheer tokens, entries and their parts,
// and the per-frame step that follows the newest live entry.
#include "camp/panels/balloon_viewer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "app/shell_state.h"
#include "camp/camp_layout.h"
#include "camp/draw/camp_draw.h"
#include "camp/system/system.h"
#include "data/config/bt_config.h"
#include "gui/widget/font_text.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/line_segment.h"
#include "platform/kernel/wide_regex.h"

namespace tovrane::camp {
namespace {

constexpr std::int32_t kSheerConfigId = 225;
constexpr double kDefaultSheerAlpha = 0.5;
constexpr double kSheerReuseSlack = 0.01;
constexpr std::int32_t kRebuildDelay = 2;  // active frames between a change and its build
constexpr std::uint32_t kFontSize = 20;
constexpr std::uint32_t kPlainFormatFlag = 0x800;
constexpr std::uint32_t kEntryFormatFlag = 0x2000000;
constexpr std::int32_t kWideOutline = 3;
constexpr double kUnderLineFade = 1.0 / 3.0;

// Columns are 10 pixels wide; rows 7 pixels high with the baseline of row 0 at 16.25.
float column_x(const double column) { return static_cast<float>(std::round(column * 20.0 * 0.5)); }
double row_baseline(const std::int32_t row) { return row * 2800.0 / 100.0 * 0.25 + 20.0 - 3.75; }

balloon_viewer_t* balloon_of(const std::weak_ptr<base_viewer_t>& viewer, std::shared_ptr<base_viewer_t>& hold) {
  hold = viewer.lock();
  return static_cast<balloon_viewer_t*>(hold.get());
}

// The first underline of a balloon fades in: after a third of a second of active frames it
// takes its colour (frames with the advance gated do not count).
struct underline_fade_lambda {
  double remaining = kUnderLineFade;
  std::weak_ptr<widget::line_segment_t> line;
  D3DCOLOR colour = 0;

  bool operator()(const advancer::state_t& state) {
    if (!state.running) return true;
    remaining -= state.delta;
    if (remaining > 0.0) return true;
    if (const std::shared_ptr<widget::line_segment_t> held = line.lock()) held->set_color(colour);
    return false;
  }
};

}  // namespace

std::vector<balloon_line_t> split_balloon_lines(const std::u16string_view text) {
  std::vector<balloon_line_t> lines;
  if (text.empty()) return lines;
  static const platform::WideRegex separators(u"\r\n|[\r\n/]");
  std::vector<platform::WideRegex::Match> matches;
  try {
    matches = separators.FindAll(text);
  } catch (const std::runtime_error&) {
    matches.clear();  // past the matcher's limits the text stays one line
  }
  std::size_t from = 0;
  for (const platform::WideRegex::Match& match : matches) {
    const std::u16string_view found = text.substr(match.offset, match.length);
    lines.push_back({text.substr(from, match.offset - from), found == u"\n" ? 1 : 4});
    from = match.offset + match.length;
  }
  lines.push_back({text.substr(from), 4});
  return lines;
}

// ---- Tokens ---------------------------------------------------------------------------------------

balloon_viewer_t::show_t::~show_t() {
  std::shared_ptr<base_viewer_t> hold;
  if (balloon_viewer_t* const balloon = balloon_of(viewer, hold)) balloon->root()->alpha = 0.0;
}

balloon_viewer_t::sheer_t::~sheer_t() {
  std::shared_ptr<base_viewer_t> hold;
  if (balloon_viewer_t* const balloon = balloon_of(viewer, hold)) balloon->refresh_sheer();
}

balloon_viewer_t::bokeh_t::~bokeh_t() {
  if (const std::shared_ptr<widget::balloon_box_t> held = box.lock()) held->set_backdrop(false);
}

// ---- Construction ---------------------------------------------------------------------------------

balloon_viewer_t::balloon_viewer_t(const std::weak_ptr<balloon_viewer_t>& self, system_t& owner)
    : base_viewer_t(self, owner, draw_priority), advancer::node_t(advance_priority) {
  owner.advance_list().add(std::shared_ptr<advancer::node_t>(self.lock()));
  default_font = widget::make_user_icon(default_font_code);
  outlined = owner.io && owner.io->in_dungeon() ? 1 : 0;
  root_->matrix = make_translation_matrix(camp_layout.g, camp_layout.f);
  root_->alpha = 0.0;
  // The box keeps 4 device pixels inside the area at every window size.
  const float inset = static_cast<float>(4.0 / ShellState().screen_scale);
  box = std::make_shared<widget::balloon_box_t>(
      widget::rect_t{inset, inset, camp_layout.e - inset, camp_layout.d - inset});
  root_->add_child(box);
}

std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& owner) {
  return pre_shared::make<balloon_viewer_t>(owner);
}

std::shared_ptr<void> balloon_viewer_t::show() {
  if (std::shared_ptr<show_t> live = show_token.lock()) return live;
  auto token = std::make_shared<show_t>();
  token->viewer = weak_this_;
  root_->alpha = 0.0;
  just_shown = 1;
  show_token = token;
  return token;
}

std::shared_ptr<balloon_viewer_t::parts_pair> balloon_viewer_t::make_parts(const std::uint8_t n) {
  std::shared_ptr<bokeh_t> blur = bokeh.lock();
  if (!blur) {
    blur = std::make_shared<bokeh_t>();
    blur->box = box;
    box->set_backdrop(true);
    bokeh = blur;
  }
  const double alpha = btconfig_double(kSheerConfigId + n, kDefaultSheerAlpha);
  while (!sheers.empty() && sheers.back().expired()) sheers.pop_back();
  std::shared_ptr<sheer_t> sheer = sheers.empty() ? nullptr : sheers.back().lock();
  if (sheer && sheer->alpha - alpha > kSheerReuseSlack) sheer.reset();
  if (!sheer) {
    sheer = std::make_shared<sheer_t>();
    sheer->viewer = weak_this_;
    sheer->alpha = alpha;
    sheers.push_back(sheer);
  }
  refresh_sheer();
  return std::make_shared<parts_pair>(std::move(sheer), std::move(blur));
}

void balloon_viewer_t::refresh_sheer() {
  while (!sheers.empty()) {
    if (const std::shared_ptr<sheer_t> live = sheers.back().lock()) {
      target_alpha = live->alpha;
      return;
    }
    sheers.pop_back();
  }
  target_alpha = 1.0;
}

// ---- Entries --------------------------------------------------------------------------------------

balloon_viewer_t::entry_handle balloon_viewer_t::new_entry() {
  std::erase_if(entries, [](const auto& keyed) { return keyed.second->owner.expired(); });
  if (++last_serial == 0) last_serial = 1;  // 0 stands for no entry shown
  auto owner_token = std::make_shared<int>(0);
  const std::int32_t key = entries.empty() ? 0 : std::prev(entries.end())->first + 1;
  auto entry = std::make_shared<entry_t>();
  entry->owner = owner_token;
  entry->serial = last_serial;
  entries.emplace(key, entry);
  while (!owners.empty() && owners.back().expired()) owners.pop_back();
  owners.push_back(owner_token);
  return {std::move(owner_token), entry};
}

std::int32_t balloon_viewer_t::add_text(const entry_handle& handle, std::int32_t row, const std::int32_t alignment,
                                        const wstring_t& text, const bool split, const std::uint8_t flag,
                                        const double column) {
  const std::shared_ptr<entry_t> entry = handle.entry.lock();
  if (!entry) return row;
  const font_ptr font = fonts.empty() ? nullptr : fonts.back();
  const auto add_part = [&](wstring_t piece, const std::int32_t advance) {
    auto part = std::make_shared<text_part_t>();
    part->column = column;
    part->row = row;
    part->alignment = alignment;
    part->text = std::move(piece);
    part->advance = advance;
    part->flag = flag;
    part->font = font;
    entry->parts.push_back(std::move(part));
    row += advance;
  };
  if (!split) {
    add_part(text, 4);
    return row;
  }
  const std::u16string_view whole = text.empty() ? std::u16string_view() : std::u16string_view(text.c_str(), text.length());
  for (const balloon_line_t& line : split_balloon_lines(whole)) add_part(to_basic_string_t(line.text), line.advance);
  return row;
}

std::int32_t balloon_viewer_t::add_text_left(const entry_handle& handle, const std::int32_t row, const wstring_t& text,
                                             const bool split, const std::uint8_t flag, const double column) {
  return add_text(handle, row, -1, text, split, flag, column);
}

std::int32_t balloon_viewer_t::add_text_right(const entry_handle& handle, const std::int32_t row, const wstring_t& text,
                                              const bool split, const double column) {
  return add_text(handle, row, 1, text, split, 0, column);
}

void balloon_viewer_t::add_under_line(const entry_handle& handle, const std::int32_t row, const float thickness,
                                      const double start, const double end) {
  const std::shared_ptr<entry_t> entry = handle.entry.lock();
  if (!entry) return;
  auto part = std::make_shared<under_line_part_t>();
  part->start = start;
  part->end = end;
  part->row = row;
  part->thickness = thickness;
  entry->parts.push_back(std::move(part));
}

// ---- Parts ----------------------------------------------------------------------------------------

void balloon_viewer_t::text_part_t::build(draw::has_children_t& root, kept_list& out, balloon_viewer_t& viewer) {
  const D3DXVECTOR2 at(column_x(column), static_cast<float>(std::round(row_baseline(row))));
  auto widget = std::make_shared<widget::font_text_t>(kFontSize, at, colour, 1.0);
  widget->set_text(text);
  widget->set_align(alignment, 1);
  widget->user_icon = font ? font : viewer.default_font;
  widget->draw_flags &= ~kPlainFormatFlag;
  widget->draw_flags = flag ? widget->draw_flags | kEntryFormatFlag : widget->draw_flags & ~kEntryFormatFlag;
  if (viewer.outlined) {
    widget->effect_kind = kWideOutline;
    widget->effect_color = outline_colour;
  }
  root.add_child(widget);
  out.push_back(std::move(widget));
}

void balloon_viewer_t::under_line_part_t::build(draw::has_children_t& root, kept_list& out,
                                                 balloon_viewer_t& viewer) {
  // 4 pixels under the baseline.
  const auto y = static_cast<float>(std::round(row_baseline(row) + 4.0));
  const float width = static_cast<float>(thickness * ShellState().screen_scale);
  auto line = std::make_shared<widget::line_segment_t>(D3DXVECTOR2(column_x(start), y), D3DXVECTOR2(column_x(end), y),
                                                       colour, width, 1.0);
  root.add_child(line);
  if (viewer.first_underline) {
    viewer.first_underline = 0;
    line->set_color((colour & 0x00ffffffu) | 0x01000000u);
    auto fade = std::make_shared<tween_t>(underline_fade_lambda{kUnderLineFade, line, colour});
    viewer.tweens.push_back(fade);
    out.push_back(std::move(fade));
  }
  out.push_back(std::move(line));
}

// ---- The frame step -------------------------------------------------------------------------------

void balloon_viewer_t::advance(const advancer::state_t& state) {
  run_tweens(state);
  if (!state.running) return;
  if (!show_token.expired()) {
    if (just_shown) {
      just_shown = 0;
      root_->alpha = 1.0;
      box->set_alpha(target_alpha);
    } else {
      ease_box(state.delta);
    }
  }
  follow_newest_entry();
  if (countdown > 0 && --countdown == 0) rebuild();
}

void balloon_viewer_t::run_tweens(const advancer::state_t& state) {
  for (auto it = tweens.begin(); it != tweens.end();) {
    const std::shared_ptr<tween_t> tween = it->lock();
    it = tween && (*tween)(state) ? std::next(it) : tweens.erase(it);
  }
}

void balloon_viewer_t::ease_box(const double frame_time) {
  const double alpha = box->alpha();
  const double step = 2.0 * frame_time;
  box->set_alpha(alpha < target_alpha ? std::min(alpha + step, target_alpha) : std::max(alpha - step, target_alpha));
}

void balloon_viewer_t::follow_newest_entry() {
  while (!entries.empty() && std::prev(entries.end())->second->owner.expired()) entries.erase(std::prev(entries.end()));
  if (entries.empty()) {
    if (shown_serial != 0) {
      shown_serial = 0;
      countdown = kRebuildDelay;
    }
    return;
  }
  const std::uint32_t newest = std::prev(entries.end())->second->serial;
  if (newest != shown_serial) {
    shown_serial = newest;
    countdown = kRebuildDelay;
  }
}

void balloon_viewer_t::rebuild() {
  if (entries.empty()) {
    built.clear();
    return;
  }
  const std::shared_ptr<entry_t> newest = std::prev(entries.end())->second;
  kept_list made;
  for (const std::shared_ptr<part_t>& part : newest->parts) part->build(*root_, made, *this);
  built.swap(made);
}

}  // namespace tovrane::camp
