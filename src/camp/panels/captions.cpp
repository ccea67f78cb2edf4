// The caption strip: its stack of caption sets and the rows it builds for the newest live one.
#include "camp/panels/captions.h"

#include <utility>

#include "camp/draw/camp_draw.h"
#include "camp/system/system.h"
#include "data/bridge/camp_io.h"
#include "gui/widget/boxes.h"
#include "gui/widget/font_text.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

// The strip's root sits at the screen's right edge, so child x positions are negative offsets from
// it: `first_right` at -55 puts the rightmost text edge at 1225.
constexpr float kStripX = 1280.0f;
constexpr float kStripY = 60.0f;
// Over the dungeon the battle's HUD holds the top right corner (its TP and FLOOR counters reach
// down to 84): the strip, three rows high at most, stands clear below them.
constexpr float kDungeonStripY = 130.0f;
constexpr float kBandLeft = -448.0f;
constexpr D3DCOLOR kBandColour = 0xa0000000;
constexpr float kBandFade = 179.2f;
constexpr D3DCOLOR kCaptionTextColour = 0xffffffff;
constexpr std::int32_t kOutlineEdge = 2;

// False tells the bridge that no strip could be had, which happens when there is no current camp
// system. The strip outlives the local pointer because its holder list keeps it.
bool caption_hook_for_camp(system_t*, const wstring_t& text, const token_t& owner, const bool replace) {
  const std::shared_ptr<captions_i> strip = get_captions();
  if (!strip) return false;
  strip->show_text(text, owner, replace);
  return true;
}

}  // namespace

// `self` must already lock here, which pre-shared construction provides. The holder list keeps the
// strip alive, while `node_` lives only as long as the strip does. The height is chosen once, so a
// strip does not move when the dungeon state changes later.
captions_t::captions_t(const std::weak_ptr<captions_t>& self, system_t& owner) {
  weak_this_ = self;
  node_ = std::make_shared<panel_root_t>(draw_priority);
  node_->matrix = make_translation_matrix(kStripX, owner.io && owner.io->in_dungeon() ? kDungeonStripY : kStripY);
  const std::shared_ptr<captions_t> held = self.lock();
  owner.advance_list().add(std::shared_ptr<advancer::node_t>(held));
  suicider::adopt(owner.holder_list(), held);
  owner.draw_list().add(node_);
}

captions_t::~captions_t() = default;

// Width 1 is enough for a lone entry: it is not skipped as a width of 0 would be, and
// right-aligned text grows leftwards from `first_right` whatever its length.
void captions_t::show_text(const wstring_t& text, const std::shared_ptr<const void>& owner, const bool replace) {
  caption_rows rows;
  rows[0].push_back({text, 1, 1});
  show_rows(std::move(rows), owner, replace);
}

void captions_t::show_rows_copy(const caption_rows& rows, const std::shared_ptr<const void>& owner,
                                const bool replace) {
  show_rows(caption_rows(rows), owner, replace);
}

// The set keeps only a weak hold on `owner`, so the caller's token decides how long the rows show.
// An empty owner counts as dead at once, and `rebuild` drops the set it came with.
void captions_t::show_rows(caption_rows rows, const std::shared_ptr<const void>& owner, const bool replace) {
  if (replace) {
    stack_.clear();
  } else {
    drop_dead_back();
  }
  stack_.push_back({std::move(rows), owner});
  rebuild();
}

// Only the back is tested: a dead set below a live one stays in the stack, still counted by
// `set_count`, until everything above it has gone.
bool captions_t::drop_dead_back() {
  bool dropped = false;
  while (!stack_.empty() && stack_.back().owner.expired()) {
    stack_.pop_back();
    dropped = true;
  }
  return dropped;
}

void captions_t::rebuild() {
  const std::vector<std::shared_ptr<widget::font_text_t>> old = std::move(widgets_);
  widgets_.clear();
  drop_dead_back();
  if (stack_.empty()) {
    background_.reset();
    // The strip's holder list may hold the last reference: keep it until the call is over.
    const std::shared_ptr<captions_t> keep = shared_from_this();
    if (holder_list()) suicide();
    return;
  }
  const caption_rows& rows = stack_.back().rows;
  // The highest key sizes the band, and an empty map counts as one row. Keys 0 to 2 give 3 rows: h
  // is 40, `top_` is -20, the band runs from -42.1 to 26.8 before rounding, and the rows stand at
  // -20, 0 and 20.
  const std::int32_t count = rows.empty() ? 1 : rows.rbegin()->first + 1;
  if (count != row_count_) {
    row_count_ = count;
    const float h = static_cast<float>(count - 1) * row_step;
    top_ = -h / 2.0f;
    const widget::rect_t band{kBandLeft, round_even_float(-22.1f - h / 2.0f), 0.0f, round_even_float(h / 2.0f + 6.8f)};
    background_ = std::make_shared<widget::gradation_box_t>(band, widget::directional_t::left, kBandColour,
                                                            0x00000000, 1.0, kBandFade);
    node_->add_child(background_);
  }
  float y = top_;
  for (const auto& [key, row] : rows) {
    place_row(row, y);
    y += row_step;
  }
}

// Entries are laid from the last to the first, moving left from `first_right`. With a left-aligned
// entry of 100 followed by a right-aligned one of 50, the latter anchors at -55 and the former at
// -205, its room ending at -105.
void captions_t::place_row(const std::vector<caption_entry>& row, const float y) {
  float x = first_right;
  for (auto entry = row.rbegin(); entry != row.rend(); ++entry) {
    if (entry->width == 0) continue;
    const float width = static_cast<float>(entry->width);
    float at = x;
    if (entry->align < 0) {
      x -= width;
      at = x;
    } else if (entry->align == 0) {
      x -= width / 2.0f;
      at = x;
      x -= width / 2.0f;
    } else {
      x -= width;
    }
    auto text = std::make_shared<widget::font_text_t>(text_size, D3DXVECTOR2(at, y), kCaptionTextColour, 1.0);
    text->set_align(entry->align, 1);
    text->effect_kind = kOutlineEdge;
    text->effect_color = 0xff000000;
    text->user_icon = widget::make_user_icon(icon_font_code);
    text->set_text(entry->text);
    node_->add_child(text);
    widgets_.push_back(std::move(text));
  }
}

// Owners die without telling the strip, so this poll is what takes their rows down, or ends the
// strip after its last set. A new strip that has no set yet stays, since nothing was dropped.
void captions_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (drop_dead_back()) rebuild();
}

std::shared_ptr<captions_t> make_captions(system_t& owner) { return pre_shared::make<captions_t>(owner); }

std::weak_ptr<captions_t>& current_captions() {
  static std::weak_ptr<captions_t> current;
  return current;
}

// A strip that has ended itself may still be locked through someone's pointer, hence the
// `attached` test: rows given to it would have no holder list behind them.
std::shared_ptr<captions_i> get_captions() {
  if (const std::shared_ptr<captions_t> live = current_captions().lock(); live && live->attached()) return live;
  const std::shared_ptr<system_t> system = current_camp_system();
  if (!system) return nullptr;
  std::shared_ptr<captions_t> made = make_captions(*system);
  current_captions() = made;
  return made;
}

void install_caption_strip() { set_caption_panel(&caption_hook_for_camp); }

}  // namespace tovrane::camp
