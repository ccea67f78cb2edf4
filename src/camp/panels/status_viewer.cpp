// The status panel base: its place and frame.
#include "camp/panels/status_viewer.h"

#include <cstdio>
#include <utility>

#include "app/shell_state.h"
#include "camp/draw/camp_draw.h"
#include "camp/facilities/facilitator.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text.h"
#include "device/d3d/shell_globals.h"
#include "gui/widget/line_segment.h"
#include "gui/widget/widget_records.h"
#include "platform/kernel/strings.h"
#include "script/variables/script_variables.h"
#include "tlib/tagged/fld_table.h"
#include "tlib/text/string_format.h"
#include "data/state/tables/game_tables.h"
#include "tlib/rounding.h"
#include "gui/widget/frame_boxes.h"

namespace tovrane::camp {
namespace {

std::int32_t& equipment_preview_counter() {
  static std::int32_t counter = 0;  // reset by every new status panel
  return counter;
}

constexpr std::int32_t kStatusIconCode = 1013;
constexpr std::uint32_t kStatusTextSize = 20;
constexpr std::uint32_t kStatusRise = 0xff6ab5ff;
constexpr std::uint32_t kStatusFall = 0xffff796a;
constexpr std::uint32_t kStatusUnderline = 0xff6e69f1;
constexpr std::uint8_t kNoExperienceNeeded = 0x40;

std::int32_t status_signed(const std::uint32_t n) {
  const data::signed_store& values = data::signed_values();
  return n < values.size() ? values[n] : 0;
}

const wstring_t& status_bt(const std::int32_t category, const std::int32_t id) {
  return bt_text_wide(find_bt_text(category, id));
}

// A battle text used as a pattern with the kinds given (the checked form: a pattern reading
// other arguments stands as it is).
template <class... Arguments>
wstring_t status_bt_format(const std::int32_t id, const char* kinds, Arguments... arguments) {
  const wstring_t& pattern = status_bt(0, id);
  if (pattern.empty()) return wstring_t();
  return format_text(pattern.c_str(), kinds, arguments...);
}

wstring_t status_ascii(const std::string& text) { return to_basic_string_t(platform::Utf8ToUtf16(text)); }

// The glyph of a character code (0 when the code is 0 or has no record).
std::int32_t status_glyph(const std::int32_t code) {
  if (code == 0) return 0;
  const charcodeinf_t* const record = master_table<charcodeinf_t>().find(code);
  return record ? record->entry(0).code : 0;
}

std::int32_t slot_zero_icon(const std::int32_t unit) {
  const info::unitinf_t* const master = master_table<info::unitinf_t>().find(unit);
  return slot_zero_icon_of_flags(master ? master->field<std::uint8_t>(20) : 0);
}

bool status_extra_line_wanted() {
  const data::signed_store& values = data::signed_values();
  // The size test covers both reads, as 16 is the higher index.
  return values.size() > 16 && values[15] != 0 && values[16] != 0;
}

}  // namespace

std::int32_t slot_zero_icon_of_flags(const std::uint8_t flags) {
  // The lowest set bit among the first five decides: flags 0x06 give bit 1 and thus 0x21000021.
  // Higher bits are ignored.
  for (std::int32_t bit = 0; bit < 5; ++bit) {
    if ((flags & (1u << bit)) != 0) return 0x21000020 + bit;
  }
  return 0;
}

bool best_level_shown(const bool opened_by_script, const std::uint8_t difficulty_flags, const std::int32_t best,
                      const std::int32_t level) {
  // The best level is held back only under difficulty flag 0x08, when it is 0 or equal to the
  // current level. With best 12 and level 12 it is hidden under that flag and shown without it.
  const bool uninformative = (difficulty_flags & 0x08) != 0 && (best == 0 || best == level);
  return opened_by_script && !uninformative;
}

base_status_viewer_t::base_status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner,
                                           const widget::rect_t& rect)
    : base_viewer_t(self, owner, draw_priority), width_(rect.right - rect.left), height_(rect.bottom - rect.top) {
  const float height = height_;
  // An empty rectangle means no frame and no placement, which is how the amount panels use this
  // base.
  if (width_ <= 0.0f && height <= 0.0f) return;
  root_->matrix = make_translation_matrix(rect.left, rect.top);
  auto frame = std::make_shared<widget::frame_box_t>(widget::rect_t{0.0f, 0.0f, width_, height});
  root_->add_child(frame);
  kept_.push_back(std::move(frame));
}

float status_viewer_t::panel_bottom() {
  // The extra line adds one and a half rows of 24: the bottom is 457.4 without it and 493.4 with
  // it, before rounding.
  const float extra = status_extra_line_wanted() ? 1.5f : 0.0f;
  return round_even_float(((extra + 10.6f) * 24.0f - 2.0f) + 205.0f);
}

status_viewer_t::status_viewer_t(const std::weak_ptr<status_viewer_t>& self, system_t& owner)
    : detail::status_viewer_t(self, owner, widget::rect_t{926.0f, 205.0f, 1216.0f, panel_bottom()}) {
  icon_font_ = widget::make_user_icon(kStatusIconCode);
  // Serials are compared only against the previews of a panel, so each new panel can begin
  // counting again from 1.
  equipment_preview_counter() = 0;
  // Only the frame exists after construction; the texts appear with the first refresh().
  owner.advance_list().add(std::shared_ptr<advancer::node_t>(self.lock()));
}

std::shared_ptr<widget::font_text_t> status_viewer_t::add_text(std::vector<std::shared_ptr<void>>* block, const float x,
                                                               const float y, wstring_t text, const std::int32_t align) {
  auto widget = std::make_shared<widget::font_text_t>(kStatusTextSize, D3DXVECTOR2(x, y), 0xffffffff, 1.0);
  widget->set_text(std::move(text));
  widget->set_align(align, 0);
  widget->effect_kind = 2;
  widget->effect_color = 0xff000000;
  widget->user_icon = icon_font_;
  root_->add_child(widget);
  // The choice of list decides the lifetime: texts given a block are replaced by
  // refresh_status_block(), while the others go to `lines_` and last until the next full
  // refresh().
  if (block) {
    block->push_back(widget);
  } else {
    lines_.push_back(widget);
  }
  return widget;
}

// Rebuilds the head lines and then the block of numbers and equipment. It serves as the full
// redraw for a player switch and for the end of a highlight.
void status_viewer_t::refresh() {
  const std::int32_t difficulty = script::get_script_var("Difficulty");
  const info::difficultyinf_t& record = info::difficulty_for(difficulty);
  const std::int32_t key = record.difficulty();
  const std::uint8_t flags = record.difficulty_flags();
  // Registration waits for the first refresh because shared_from_this() needs a finished, shared
  // object. The flag is cleared first, so later refreshes do not add a second listener.
  if (unregistered_) {
    unregistered_ = false;
    if (auto self = std::static_pointer_cast<status_viewer_t>(shared_from_this())) {
      // The listener pointer shares ownership with the panel but points at its listener base.
      owner_->switch_player_listeners.push_back(std::shared_ptr<on_switch_player_t>(self, self.get()));
    }
  }
  // The old lines are held until the function returns, so the new ones are in place under the root
  // before the old ones are released.
  const std::vector<std::shared_ptr<widget::font_text_t>> old = std::move(lines_);
  lines_.clear();
  level_info_t level;
  owner_->io->player_level_info(&level);

  const std::int32_t id = level.character;
  // The low 20 bits of the id are placed in the glyph code range: id 10 looks up 0x2110000a. Id 0
  // has no glyph.
  const std::int32_t glyph = id == 0 ? 0 : status_glyph((id & 0xfffff) | 0x21100000);
  add_text(nullptr, 0.0f, 8.0f, status_bt_format(287, "iW", glyph, status_bt(1, id).c_str()), -1);
  // The x of 290 is the panel's full width, 1216 - 926.
  if (difficulty != 0 && !status_bt(10, key).empty()) add_text(nullptr, 290.0f, 8.0f, status_bt(10, key), 1);
  add_text(nullptr, 0.0f, 32.0f, status_bt(0, 288), -1);
  add_text(nullptr, 110.0f, 32.0f, status_ascii(std::to_string(level.level)), 1);
  const bool by_script = owner_->facility && owner_->facility->opened_by_script != 0;
  if (best_level_shown(by_script, flags, level.best_level, level.level)) add_text(nullptr, 110.0f, 32.0f, status_bt_format(289, "i", level.best_level), -1);
  // A difficulty with flag 0x40 shows 0 whatever the level data says.
  const std::int32_t needed = (flags & kNoExperienceNeeded) != 0 ? 0 : level.exp_to_next;
  add_text(nullptr, 290.0f, 56.0f, status_bt_format(290, "i", needed), 1);

  // The same condition under which panel_bottom() makes the frame taller, so the line at 286 has
  // room.
  if (status_signed(16) != 0 && status_signed(15) != 0) {
    add_text(nullptr, 0.0f, 286.0f, status_bt(0, 143), -1);
    // The unit in value 15 is named only when value 16 equals value 0, which is also the unit
    // whose status is shown; otherwise text 107 stands in.
    const wstring_t& name = status_signed(16) == status_signed(0) ? status_bt(1, status_signed(15)) : status_bt(0, 107);
    add_text(nullptr, 54.0f, 286.0f, name, -1);
  }
  refresh_status_block(status_signed(0));
}

// Rebuilds the numbers, underline and equipment names without touching the head lines. Expired
// highlights and previews are dropped from the back until a live one is found, so an older one
// takes over when a newer one ends.
void status_viewer_t::refresh_status_block(const std::int32_t unit) {
  const std::vector<std::shared_ptr<void>> old = std::move(widgets_);
  widgets_.clear();
  unit_ = unit;
  numbers_visible_ = owner_->io->stats_visible();
  // Rows are numbered 0 to 3, so 4 matches none of them and leaves the block without an underline.
  mode_ = 4;
  while (!highlights_.empty()) {
    if (const auto live = highlights_.back().lock()) {
      mode_ = live->mode;
      break;
    }
    highlights_.pop_back();
  }
  std::shared_ptr<equipment_t> shown;
  while (!previews_.empty() && !(shown = previews_.back().lock())) previews_.pop_back();
  // Remembered so that advance() can tell whether the block already shows the newest preview.
  if (shown) shown_serial_ = shown->serial;
  x_ = 0.0f;
  y_ = 92.0f;

  equip_preview_t status;
  if (shown) {
    status = shown->status;
  } else {
    // Without a live preview the numbers are asked for with no item.
    owner_->io->equip_preview(&status, unit, nullptr, false, 0);
  }
  const double s = ShellState().screen_scale;
  const RECT& screen = ShellGlobals().ScreenRect;
  for (std::int32_t i = 0; i < 4; ++i) {
    add_text(&widgets_, x_, y_, status_bt(0, 293 + i), -1);
    // The arrow and the resulting value appear only for a stat that changes, and not while the
    // numbers are hidden.
    if (status.diff[i] != 0 && numbers_visible_) {
      const std::uint32_t colour = status.diff[i] > 0 ? kStatusRise : kStatusFall;
      char tag[24];
      std::snprintf(tag, sizeof tag, "[%06x]", colour);
      const wstring_t& arrow = status_bt(0, 4);
      std::u16string text = platform::Utf8ToUtf16(tag);
      if (!arrow.empty()) text.append(arrow.c_str(), arrow.length());
      add_text(&widgets_, 140.0f, y_, to_basic_string_t(text), 1);
      char after[40];
      // The column shows the result and not the difference: 30 now with a change of -4 gives 26 in
      // the fall colour.
      std::snprintf(after, sizeof after, "[%06x]%d", colour, status.now[i] + status.diff[i]);
      add_text(&widgets_, 200.0f, y_, status_ascii(after), 1);
    }
    if (numbers_visible_) {
      add_text(&widgets_, 110.0f, y_, status_ascii(std::to_string(status.now[i])), 1);
    } else {
      add_text(&widgets_, 110.0f, y_, status_bt(0, 17), 1);
    }
    if (mode_ == i) {
      // The screen offset is divided by the scale to bring it into the panel's units. With a top
      // of 40 and a scale of 2, the first row's line lies at 92 - 20 + 10 = 82.
      const float left = static_cast<float>(screen.left / s);
      const float top = static_cast<float>(screen.top / s);
      const float line_y = round_even_float(static_cast<float>(y_ - top + 10.0f));
      auto line = std::make_shared<widget::line_segment_t>(
          D3DXVECTOR2(round_even_float(-left), line_y), D3DXVECTOR2(round_even_float(290.0f - left), line_y),
          kStatusUnderline, static_cast<float>(s * 1.75), 1.0);
      root_->add_child(line);
      widgets_.push_back(std::move(line));
    }
    y_ += 24.0f;
  }
  // Four rows from 92 end at 188; starting at 194 leaves a gap of 6, and the three equipment rows
  // fall on 194, 218 and 242.
  y_ = 194.0f;
  // Only the first slot's icon depends on the unit; it is shown in text 108 when the slot has no
  // name.
  const std::int32_t slot_icons[3] = {slot_zero_icon(unit), 0x21000030, 0x21000040};
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    if (!status.names[slot].empty()) {
      add_text(&widgets_, x_, y_, status.names[slot], -1);
    } else {
      add_text(&widgets_, x_, y_, status_bt_format(108, "i", status_glyph(slot_icons[slot])), -1);
    }
    y_ += 24.0f;
  }
}

void status_viewer_t::on_switch(const std::int32_t /*player*/) { refresh(); }

// Watches equipment previews only; highlights redraw the panel from their own destructor. A live
// newest preview causes a redraw just when its serial is not the shown one. When the last preview
// has died, the block is redrawn once and the empty list then ends later calls at the top.
void status_viewer_t::advance(const advancer::state_t& state) {
  if (!state.running || previews_.empty()) return;
  while (!previews_.empty()) {
    if (const auto live = previews_.back().lock()) {
      if (live->serial != shown_serial_) refresh_status_block(status_signed(0));
      return;
    }
    previews_.pop_back();
  }
  refresh_status_block(status_signed(0));
}

void status_viewer_t::push_equipment(const std::shared_ptr<equipment_t>& preview) {
  while (!previews_.empty() && previews_.front().expired()) previews_.pop_front();
  while (!previews_.empty() && previews_.back().expired()) previews_.pop_back();
  // The newest preview goes to the back, the end from which refresh_status_block() and advance()
  // read.
  previews_.push_back(preview);
  refresh_status_block(status_signed(0));
}

std::shared_ptr<status_viewer_t::remarkable_t> status_viewer_t::make_remarkable(const std::int32_t mode) {
  // The highlight knows its panel weakly, so a caller that keeps the token does not keep the panel
  // alive. Dropping the token ends the highlight.
  auto made = std::make_shared<remarkable_t>(std::weak_ptr<base_viewer_t>(shared_from_this()), mode);
  while (!highlights_.empty() && highlights_.back().expired()) highlights_.pop_back();
  highlights_.push_back(made);
  refresh_status_block(status_signed(0));
  return made;
}

std::shared_ptr<status_viewer_t::equipment_t> status_viewer_t::make_equipment_part(const data::item_t* item,
                                                                                   const bool flag,
                                                                                   const std::int32_t value) {
  const std::int32_t colour = value >= 1 ? static_cast<std::int32_t>(kStatusRise)
                              : value < 0 ? static_cast<std::int32_t>(kStatusFall)
                                          : 0;
  auto made = std::make_shared<equipment_t>();
  // The status is worked out once for the current unit and stored; redraws reuse it without asking
  // again.
  owner_->io->equip_preview(&made->status, status_signed(0), item, flag, colour);
  // The serial must be set before the push, which redraws and records it as shown; otherwise the
  // next advance() would see a different serial and redraw again.
  made->serial = ++equipment_preview_counter();
  push_equipment(made);
  return made;
}

namespace detail {
// Weak references already read as expired when this destructor runs, so the refresh no longer
// finds this highlight and falls back to an older one or to no underline. A panel that is gone is
// left alone.
status_viewer_t::remarkable_t::~remarkable_t() {
  if (const std::shared_ptr<base_viewer_t> live = panel.lock()) {
    if (auto* viewer = dynamic_cast<detail::status_viewer_t*>(live.get())) viewer->refresh();
  }
}
}  // namespace detail

void install_status_panel() {
  // The installed function does the full refresh, head lines included.
  set_status_panel_refresh([](status_viewer_t& panel) { panel.refresh(); });
}

std::shared_ptr<status_viewer_t> make_status_viewer(system_t& owner) {
  // The constructor locks its own `self` to join the advance list, so the panel has to be made
  // through pre_shared.
  return pre_shared::make<status_viewer_t>(owner);
}

}  // namespace tovrane::camp
