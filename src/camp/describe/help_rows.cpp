// Help and detail rows of the camp menus.
#include "camp/describe/help_rows.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "camp/describe/effect_marks.h"
#include "camp/describe/item_description.h"
#include "camp/describe/line_list.h"
#include "camp/describe/value_texts.h"
#include "camp/draw/camp_draw.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "data/item/record/item_names.h"
#include "platform/kernel/wide_regex.h"
#include "tlib/sys/log.h"

namespace tovrane::camp {
namespace {

// Fills balloon entries with help for commands, items and skills. Each row builder opens a new
// entry, puts a title at row 1 and a body at row 5, and returns the handle to its caller; throw
// help adds item details, and skill rows add effect marks and a supplement. Item detail lines go
// through single_line_text, whose pattern is compiled on first use and shared by later calls. That
// shared state has no lock, so calls belong on one thread.
constexpr std::int32_t kPatternText = 168;
constexpr std::int32_t kReadingText = 139;
constexpr std::int32_t kTraitTargetText = 140;
constexpr std::int32_t kNoTargetText = 195;
constexpr std::int32_t kCharacterGrant = 0x2C000001;
constexpr std::int32_t kTraitTargetKind = 145;
constexpr std::int32_t kNoTarget = 0x7fff;
constexpr std::uint8_t kIdentifiedMaster = 0x01;
constexpr std::uint32_t kIdentityBits = 0x18;
constexpr std::uint32_t kKnownBit = 0x10;

// The compiled pattern of text 168; kept until the program ends.
struct single_line_pattern_t {
  // Tells a failed attempt from one not yet made: an empty or faulty text 168 leaves `regex` unset
  // but is not tried again.
  bool read = false;
  std::optional<platform::WideRegex> regex;
};
single_line_pattern_t& single_line_pattern() {
  static auto* const pattern = new single_line_pattern_t;
  return *pattern;
}

const platform::WideRegex* compiled_single_line_pattern() {
  single_line_pattern_t& pattern = single_line_pattern();
  if (!pattern.read) {
    pattern.read = true;
    const wstring_t source = message_text(kPatternText);
    if (!source.empty()) {
      try {
        pattern.regex.emplace(text_view(source));
      } catch (const std::exception& error) {
        LogPrintfA("The single-line pattern of battle text %d does not compile: %s", kPatternText, error.what());
      }
    }
  }
  return pattern.regex ? &*pattern.regex : nullptr;
}

// Whether the item's master record may be described: known items only.
bool describable(const data::item_t& item) {
  if (item.id == 0 || item.info == nullptr) return false;
  const std::uint32_t identity = item.flags & kIdentityBits;
  // With bits 0x08 and 0x10 both clear the master record decides. Otherwise 0x10 must be set:
  // flags 0x10 and 0x18 pass, 0x08 alone does not.
  if (identity == 0) return (item.info->item_flags() & kIdentifiedMaster) != 0;
  return (identity & kKnownBit) != 0;
}

// The extra line of a scroll (skill category): the condition its skill inflicts.
wstring_t scroll_line(const data::item_t& item) {
  // Keeps the low 16 bits, sets bit 6 and replaces the upper half with 0x1000: a low half of
  // 0x0105 gives skill 0x10000145, as does 0x0145.
  const std::int32_t skill_id = (item.id & 0xffbf) | 0x10000040;
  const info::skillinf_t* const skill = info::skillinf_find(skill_id);
  if (skill == nullptr || skill->effect_type() != 4) return {};
  // This condition has a complete text of its own instead of a name set into text 101.
  if (skill->effect_value1() == 0x24000014) return single_line_text(message_text(102));
  const wstring_t name = categorized_text(skill->effect_value1());
  return name.empty() ? wstring_t() : single_line_text(message_with_text(101, name));
}

// Reads item.info unchecked, so the caller must have passed the item through describable first.
// The type chooses the cell or line, and type 10 is split further by category; other types add
// nothing.
void add_item_detail(balloon_viewer_t& viewer, const entry_handle& handle, const data::item_t& item) {
  switch (item.info->type()) {
    case 6:
    case 7:
      equipment_value_cell(viewer, handle, item, 0);
      break;
    case 8:
      equipment_value_cell(viewer, handle, item, 0);
      viewer.add_text_left(handle, 17, single_line_text(message_text(98)), true, 0, 2.0);
      break;
    case 9:
      viewer.add_text_left(handle, 13, single_line_text(message_text(99)), true, 0, 2.0);
      break;
    case 10:
      switch (item.info->category()) {
        case 0x21000063:
          if (const wstring_t line = scroll_line(item); !line.empty())
            viewer.add_text_left(handle, 13, line, true, 0, 2.0);
          break;
        case 0x21000062:
          viewer.add_text_left(handle, 13, single_line_text(message_text(100)), true, 0, 2.0);
          break;
        case 0x21000060:
        case 0x21000061:
          viewer.add_text_left(handle, 13, single_line_text(data::item_note_text(item)), true, 0, 2.0);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// The target a trait names: the first kind-145 passive of the character grant for the id.
std::optional<std::int32_t> trait_target(const std::int32_t id) {
  // Records with 0x7fff in param 3 are passed over and the search goes on. A result of 0 is a real
  // answer, shown as text 195, while no result leaves the target line out.
  for (const info::passiveinf_t& record : info::passiveinf_run(kCharacterGrant)) {
    if (record.passive_kind() == kTraitTargetKind && record.param(0) == id && record.param(3) != kNoTarget)
      return record.param(3);
  }
  return std::nullopt;
}

}  // namespace

entry_handle add_pair_row(balloon_viewer_t& viewer, const wstring_t& left, const wstring_t& right,
                          const std::uint8_t left_flag, const std::uint8_t right_flag) {
  entry_handle handle = viewer.new_entry();
  viewer.add_text_left(handle, 1, left, false, left_flag, 0.0);
  viewer.add_text_left(handle, 5, right, true, right_flag, 0.0);
  return handle;
}

entry_handle add_label_row(balloon_viewer_t& viewer, const wstring_t& text) {
  entry_handle handle = viewer.new_entry();
  viewer.add_text_left(handle, 1, text, false, 0, 0.0);
  viewer.add_text_left(handle, 5, wstring_t(), true, 0, 0.0);
  return handle;
}

entry_handle add_help_row(balloon_viewer_t& viewer, const std::int32_t id) {
  entry_handle handle = viewer.new_entry();
  viewer.add_text_left(handle, 1, message_text(id), false, 0, 0.0);
  viewer.add_text_left(handle, 5, message_variant(id, 1), true, 0, 0.0);
  return handle;
}

entry_handle add_item_help_row(balloon_viewer_t& viewer, const std::int32_t id, const data::item_t& item) {
  entry_handle handle = viewer.new_entry();
  viewer.add_text_left(handle, 1, message_text(id), true, 0, 0.0);
  viewer.add_text_left(handle, 5, message_variant(id, 1), true, 0, 0.0);
  // Details go with the throw commands 86 to 88 alone, and an unknown item gets the plain help so
  // that the row does not give it away.
  if (describable(item) && id >= 86 && id <= 88) add_item_detail(viewer, handle, item);
  return handle;
}

wstring_t skill_reading(const std::int32_t id, const bool japanese) {
  if (!japanese) return {};
  const wstring_t reading = category_variant(1, id, 2);
  return reading.empty() ? wstring_t() : message_with_text(kReadingText, reading);
}

entry_handle add_skill_row(balloon_viewer_t& viewer, const std::int32_t id, const data::shortcut_pair_t key,
                           const info::skillinf_t* const record) {
  entry_handle handle = viewer.new_entry();
  const wstring_t reading = skill_reading(id, is_japanese_language());
  std::u16string name(text_view(categorized_text(id)));
  name += text_view(reading);
  // The cast keeps the shift from copying a sign bit down: 0x13000005 gives 0x13. These ids can
  // get a target text on the name's row, and they take no shortcut mark.
  if ((static_cast<std::uint32_t>(id) >> 24) == 0x13) {
    viewer.add_text_left(handle, 1, to_text(name), true, 0, 0.0);
    if (const std::optional<std::int32_t> target = trait_target(id)) {
      const wstring_t target_name = *target == 0 ? message_text(kNoTargetText) : categorized_text(*target);
      viewer.add_text_left(handle, 1, message_with_text(kTraitTargetText, target_name), true, 0, 40.0);
    }
  } else {
    name += text_view(shortcut_mark(key));
    viewer.add_text_left(handle, 1, to_text(name), true, 0, 0.0);
  }
  io_t* const io = viewer.owner().io_view;
  wstring_t explanation;
  if (io != nullptr) io->skill_text(&explanation, id, record);
  // The supplement's row is what this call returns, not a fixed number, so the explanation must be
  // placed first, even when it is empty.
  const std::int32_t row = viewer.add_text_left(handle, 5, explanation, true, 0, 2.0);
  if (record != nullptr) {
    // An effect type 2 skill with flag 0x40 has the ratio, flat amount and multiplier of its marks
    // hidden.
    const bool plain = record->effect_type() == 2 && (record->skill_flags2() & 0x40u) != 0;
    add_skill_effect_marks(viewer, handle, *record, plain);
  }
  wstring_t supplement;
  if (io != nullptr) io->devil_text(&supplement, record);
  if (!supplement.empty()) viewer.add_text_left(handle, row, supplement, true, 0, 2.0);
  return handle;
}

wstring_t single_line_text(const wstring_t& text) {
  // With no usable pattern the text comes back unchanged, so rows still show when text 168 is
  // empty or faulty.
  const platform::WideRegex* const pattern = compiled_single_line_pattern();
  if (pattern == nullptr) return text;
  try {
    return to_text(pattern->ReplaceAll(text_view(text), u" "));
  } catch (const std::exception&) {
    return text;  // a match past the engine's limits
  }
}

namespace test {
// Clears the read flag together with the pattern, so the next call reads text 168 again; pointers
// to the old pattern no longer hold.
void forget_single_line_pattern() { single_line_pattern() = single_line_pattern_t{}; }
}  // namespace test

}  // namespace tovrane::camp
