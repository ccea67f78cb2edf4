// The shortcut panel beside the shortcut registration menu: the player's ten shortcut slots, each
// with its number label and the name of what it holds, under the panel's title. The line of the
// slot being edited is not fixed: the registration menu asks for it as a preview of the entry
// under its cursor (`preview_slot`). `shortcut_name` is the display name of a shortcut value,
// which the registration menu's caption uses too. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/panels/base_viewer.h"
#include "data/bridge/record_helpers.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

// The character whose shortcuts the slots are.
inline constexpr std::int32_t kShortcutOwner = 10;
inline constexpr std::int32_t kShortcutSlots = 10;
// The command ids the registration menu previews: register the candidate, clear the slot.
inline constexpr std::int32_t kRegisterCommand = 78;
inline constexpr std::int32_t kClearCommand = 79;

// The label a slot shows: slots 0-8 are 1-9, slot 9 is 0.
constexpr std::int32_t shortcut_digit(const std::int32_t slot) { return (slot + 1) % 10; }

// The value of shortcut slot `slot` (0-9); {0, 0} for any other slot.
data::shortcut_pair_t shortcut_slot(std::int32_t slot);

// The display name of a shortcut value: text 106 for an empty key; an item key (top byte 2-4)
// the carried record's full name, else a fresh record's (without plus level); otherwise, and for
// an item without a master, the key's category-1 name.
wstring_t shortcut_name(data::shortcut_pair_t value, std::int32_t owner);

class shortcut_viewer_t : public base_viewer_t {
 public:
  using sink_t = std::function<void(std::shared_ptr<void>&&)>;

  // Drawn over the camp's menus (menu_node_t::kMenuDrawPriority): the panel stands over the
  // lower right of the item list that opened the registration, which must not hide its slots.
  static constexpr draw::priority_id draw_priority = 0x7fffff82;
  static constexpr std::uint32_t kFontSize = 20;
  static constexpr std::uint32_t kTitleColour = 0xff3f7f3f;
  static constexpr std::uint32_t kSlotColour = 0xff000000;
  static constexpr std::uint32_t kPreviewColour = 0xffeb9358;
  static constexpr std::int32_t kTitleText = 196;
  static constexpr std::int32_t kEmptyText = 106;

  // The box, the title and, for the owner 10, the lines of every slot but `slot`.
  shortcut_viewer_t(const std::weak_ptr<shortcut_viewer_t>& self, system_t& owner, float x, float y,
                    std::int32_t unit, std::int32_t slot, data::shortcut_pair_t candidate);

  // The edited slot's line for the command under the registration menu's cursor (78 the
  // candidate, 79 the empty text, else the slot's current value), handed to `sink`, which
  // keeps it alive; nothing for an owner other than 10.
  void preview_slot(const sink_t& sink, std::int32_t command) const;

  std::int32_t unit;
  std::int32_t slot;
  data::shortcut_pair_t candidate;

 private:
  // One line of the panel at `row` with label `digit` (none when negative).
  void add_line(std::int32_t row, std::int32_t digit, const wstring_t& text, std::uint32_t colour,
                const sink_t& sink) const;
};

std::shared_ptr<shortcut_viewer_t> make_shortcut_viewer(system_t& owner, float x, float y, std::int32_t slot,
                                                        data::shortcut_pair_t candidate);

}  // namespace tovrane::camp
