// The shortcut panel's fixed lines, its preview line and the display name of a shortcut value.
#include "camp/panels/shortcut_viewer.h"

#include <string>
#include <utility>

#include "camp/describe/line_list.h"
#include "camp/draw/camp_draw.h"
#include "camp/panels/balloon_viewer.h"
#include "data/info/unit_records.h"
#include "data/item/containers/container_helpers.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_names.h"
#include "data/state/tables/game_tables.h"
#include "gui/widget/font_text.h"
#include "gui/widget/frame_boxes.h"
#include "platform/kernel/format.h"

namespace tovrane::camp {
namespace {

constexpr float kRowPitch = 24.0f, kFirstBaseline = 20.0f;
constexpr float kLabelX = 7.0f, kLabelledTextX = 20.0f;
constexpr float kPanelBoxSize = 260.0f;

bool is_item_shortcut(const std::int32_t key) {
  // The cast to unsigned keeps the shift from carrying a sign: 0x02000005 gives 2 and counts as an
  // item, while -1 gives 255 and does not.
  const std::uint32_t kind = static_cast<std::uint32_t>(key) >> 24;
  return kind >= 2 && kind <= 4;
}

}  // namespace

data::shortcut_pair_t shortcut_slot(const std::int32_t slot) {
  // The range is tested before the cast to size_t, where a negative slot would turn into a huge
  // index.
  if (slot < 0 || slot >= kShortcutSlots) return {};
  return data::unpack_shortcut(data::shortcut_table()[static_cast<std::size_t>(slot)]);
}

wstring_t shortcut_name(const data::shortcut_pair_t value, const std::int32_t) {
  if (value.id == 0) return message_text(shortcut_viewer_t::kEmptyText);
  if (is_item_shortcut(value.id)) {
    const data::item_container_t& bag = data::item_table(data::item_box::belongings);
    const std::size_t found = data::item_find_shortcut(bag, value.id, value.value);
    // Any index at or past the end means the bag has no such record; the name then comes from a
    // record made from the master data.
    if (found < bag.records.size()) return data::item_long_name(bag.records[found]);
    if (const info::unitinf_t* const master = info::unitinf_find(value.id)) {
      data::item_t fresh;
      data::make_item_record(fresh, master, 2);
      return data::item_long_name(fresh);
    }
  }
  return categorized_text(value.id);
}

shortcut_viewer_t::shortcut_viewer_t(const std::weak_ptr<shortcut_viewer_t>& self, system_t& owner, const float x,
                                     const float y, const std::int32_t unit_, const std::int32_t slot_,
                                     const data::shortcut_pair_t candidate_)
    : base_viewer_t(self, owner, draw_priority), unit(unit_), slot(slot_), candidate(candidate_) {
  // Moves the root, so the box and lines below use coordinates relative to the panel's corner.
  root_->matrix = make_translation_matrix(x, y);
  auto box = std::make_shared<widget::balloon_box_t>(widget::rect_t{0.0f, 0.0f, kPanelBoxSize, kPanelBoxSize});
  root_->add_child(box);
  kept_.push_back(std::move(box));
  // Fixed lines go into `kept_` and so last as long as the panel, unlike the preview line, whose
  // lifetime belongs to the caller's sink.
  const sink_t keep = [this](std::shared_ptr<void>&& line) { kept_.push_back(std::move(line)); };
  add_line(0, -1, message_text(kTitleText), kTitleColour, keep);
  // For any other unit the panel stays at its box and title.
  if (unit != kShortcutOwner) return;
  for (std::int32_t i = 0; i < kShortcutSlots; ++i) {
    // The edited slot's row is left free for preview_slot(); a slot outside 0-9 matches none, so
    // all ten lines are drawn.
    if (i == slot) continue;
    add_line(i + 1, shortcut_digit(i), shortcut_name(shortcut_slot(i), unit), kSlotColour, keep);
  }
}

void shortcut_viewer_t::add_line(const std::int32_t row, const std::int32_t digit, const wstring_t& text,
                                 const std::uint32_t colour, const sink_t& sink) const {
  // Row 0 is the title at 20, and slot i sits on row i + 1: slot 2 gets 3 * 24 + 20 = 92.
  const float baseline = static_cast<float>(row) * kRowPitch + kFirstBaseline;
  float text_x = 0.0f;
  // The line joins the root first, because the sink then takes the pointer over.
  const auto add = [&](const float x, wstring_t shown, const std::int32_t align) {
    auto line = std::make_shared<widget::font_text_t>(kFontSize, D3DXVECTOR2(x, baseline), colour, 1.0);
    line->set_text(std::move(shown));
    line->set_align(align, 1);
    line->user_icon = widget::make_user_icon(balloon_viewer_t::default_font_code);
    root_->add_child(line);
    sink(std::move(line));
  };
  if (digit >= 0) {
    // Number and name are separate texts, so a labelled line calls the sink twice and the sink has
    // to keep both.
    add(kLabelX, to_basic_string_t(platform::Format(u"%I32i%s", digit, u"")), 0);
    text_x = kLabelledTextX;
  }
  add(text_x, text, -1);
}

void shortcut_viewer_t::preview_slot(const sink_t& sink, const std::int32_t command) const {
  // Rejects a foreign unit or slot without calling the sink, so a caller may get no line at all.
  if (unit != kShortcutOwner || slot < 0 || slot >= kShortcutSlots) return;
  wstring_t text;
  std::uint32_t colour = kPreviewColour;
  if (command == kRegisterCommand) {
    text = shortcut_name(candidate, kShortcutOwner);
  } else if (command == kClearCommand) {
    text = message_text(kEmptyText);
  } else {
    // Any other command shows the stored value in the fixed lines' colour, so the row looks like
    // its neighbours.
    text = shortcut_name(shortcut_slot(slot), unit);
    colour = kSlotColour;
  }
  add_line(slot + 1, shortcut_digit(slot), text, colour, sink);
}

std::shared_ptr<shortcut_viewer_t> make_shortcut_viewer(system_t& owner, const float x, const float y,
                                                        const std::int32_t slot,
                                                        const data::shortcut_pair_t candidate) {
  // Panels made here belong to the owner, so they have slot lines and previews.
  return pre_shared::make<shortcut_viewer_t>(owner, x, y, kShortcutOwner, slot, candidate);
}

}  // namespace tovrane::camp
