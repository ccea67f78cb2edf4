// The tool target lists: the shared plug-in, finding the tool again, and the three rows.
#include "camp/items/tool_targets.h"

#include <algorithm>
#include <limits>
#include <string>

#include "battle/logic/controllers/item_name_messages.h"
#include "camp/describe/line_list.h"
#include "camp/lists/list_helpers.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_tables.h"
#include "data/item/new_items/item_appends.h"
#include "gui/menu2/widgets/long_cancel.h"

namespace tovrane::camp {
namespace {

// Lets a tool pick a carried item to act on. A plug-in is made for the tool's use kind and gives
// each row a copy of the tool source, from which resolve_source finds the tool anew at the moment
// of choosing. A decision checks target and tool first, then changes or moves the item, and last
// uses the tool through use_tool. Rows refer to items by index, so whatever is still needed of a
// record must be copied before a step that can remove it.
constexpr double kFlatWidthExtra = 68;
constexpr std::uint8_t kNoTransferFlag = 0x02;

io_t::result_id with_sound(const io_t::result_id result) {
  PlaySoundEffect(result != io_t::refused ? u"se001" : u"se003");
  return result;
}

// Gives -1 for a character that is no hexadecimal digit, which dim_colour_tags uses to find where
// a run of digits ends.
std::int32_t hex_value(const char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::int32_t master_type(const data::item_t& item) { return item.info ? item.info->type() : 0; }

}  // namespace

std::pair<bool, std::int32_t> resolve_source(const tool_source_t& source) {
  if (source.record) return {true, -1};
  if (source.id == 0) return {false, -1};
  const auto [found, index] = find_item_again(source.id, source.index);
  return {found, found ? index : -1};
}

wstring_t dim_colour_tags(const wstring_t& name) {
  std::u16string text(text_view(name));
  for (std::size_t open = text.find(u'['); open != std::u16string::npos; open = text.find(u'[', open + 1)) {
    std::size_t end = open + 1;
    while (end < text.size() && hex_value(text[end]) >= 0) ++end;
    // A bracket whose digits do not run straight up to a closing one is left as it is, and the
    // search goes on just after it; in "[[ff]" the second bracket is still found as a tag.
    if (end >= text.size() || text[end] != u']') continue;
    for (std::size_t at = open + 1; at < end; ++at) {
      // The new value is at most (15 + 1) / 2 = 8, so adding it to '0' always gives a decimal
      // digit: "[ff8000]" becomes "[884000]".
      text[at] = static_cast<char16_t>(u'0' + (hex_value(text[at]) + 1) / 2);
    }
    open = end;
  }
  return to_basic_string_t(text);
}

// ---- The shared plug-in and row ---------------------------------------------------------------

tool_target_plugin_t::tool_target_plugin_t(system_t& system, tool_source_t source_)
    : belongings_plugin_t(system), source(std::move(source_)) {
  system.io->on_items_changed();
}

double tool_target_plugin_t::list_width(const double left, const double width, const double offset) {
  return source.from_floor ? left + width + offset : left + kFlatWidthExtra;
}

void tool_target_plugin_t::on_cursor(itemlike_menu_t&, list_widget_t&, menu_position_t&) {
  // A cancel held down from the menu before does not close this list.
  menu2::CWidget::CLongCancel::Disarm();
}

wstring_t tool_target_plugin_t::title() { return categorized_text(source.record ? source.record->id : source.id); }

// The index is checked on every call because the table can have shrunk since the row was made. The
// pointer leads into the records vector and must not be kept across a call that adds or removes
// records.
const data::item_t* tool_target_data_t::target() const {
  const std::vector<data::item_t>& records = data::item_table(container).records;
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<std::size_t>(index)];
}

io_t::result_id tool_target_data_t::use_tool(const std::int32_t tool_index, const inputter::state_t& state,
                                             data::item_t* const before, data::item_t* const after) const {
  // A tool at the feet has no index in the belongings: resolve_source gives -1 for it, and this
  // branch ignores tool_index.
  if (source.record) return system->io->use_underfoot_item(source.record.get(), completion_from(state), before, after);
  return system->io->use_item(tool_index, completion_from(state), before, after);
}

// ---- Appraise -------------------------------------------------------------------------------------

bool appraise_menu_t::data_t::is_choosable() const {
  const data::item_t* const record = target();
  return record && !data::item_is_identified(*record);
}

io_t::result_id appraise_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                                bool) const {
  const auto [valid, tool] = resolve_source(source);
  if (!target() || !valid) return with_sound(io_t::refused);
  data::item_t& record = data::item_table_for_change(container).records[static_cast<std::size_t>(index)];
  system->io->appraise_item(&record);
  // Copied after the appraisal, so the tool's use is given the item as the appraisal left it, and
  // the copy stays valid should the records shift meanwhile. No earlier state is passed, hence the
  // null.
  data::item_t copy = record;
  return with_sound(use_tool(tool, state, nullptr, &copy));
}

std::unique_ptr<itemlike_data_t> appraise_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                     const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index, source);
}

// ---- Extra ----------------------------------------------------------------------------------------

extra_menu_t::data_t::data_t(system_t& system, const data::item_t& record, const std::int32_t index,
                             tool_source_t source_)
    : tool_target_data_t(system, record, index, std::move(source_)),
      skill(info::skillinf_find(source.record ? source.record->id : source.id)) {}

bool extra_menu_t::data_t::is_choosable() const {
  const data::item_t* const record = target();
  if (!record || !skill || !data::item_is_identified(*record)) return false;
  switch (skill->effect_type()) {
    case kRaiseLevel:
      // For this effect the second value is the master type the tool works on and the first the
      // amount to raise by.
      return master_type(*record) == skill->effect_value2() &&
             system->io->can_refine_item(container, index, skill->effect_value1());
    case kAddAttachment: {
      if (master_type(*record) != kWeaponType) return false;
      // The attachment is tried on a copy, so asking whether the row can be chosen never alters
      // the carried item.
      data::item_t trial = *record;
      return data::item_try_append(trial, skill->effect_value1());
    }
    default: return false;
  }
}

void extra_menu_t::data_t::on_cursor(std::int32_t& mode) const {
  if (!skill || skill->effect_type() != kRaiseLevel || !is_equipment() || !is_identified()) return;
  mode = kCompare;
  if (!is_choosable()) return;
  const std::int64_t limit = std::abs(static_cast<std::int64_t>(data::refine_limit()));
  // The raised level is held within the refine limit, so the gain can be less than the tool's
  // value: with a limit of 10, level 8 and a value of 5 give 10, a gain of 2 and a mode of -2. The
  // sum is taken in 64 bits and cannot overflow.
  const std::int64_t raised = std::clamp<std::int64_t>(std::int64_t{level} + skill->effect_value1(), -limit, limit);
  const std::int64_t gain = raised - level;
  if (gain > 0) mode = static_cast<std::int32_t>(-gain);
}

// Changes the target first and uses the tool second, since the use is given both states; before
// keeps what is needed to undo the change.
io_t::result_id extra_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                             bool) const {
  const auto [valid, tool] = resolve_source(source);
  if (!target() || !valid || !skill) return with_sound(io_t::refused);
  const std::size_t at = static_cast<std::size_t>(index);
  data::item_t before = *target();
  bool changed = false;
  switch (skill->effect_type()) {
    case kRaiseLevel: {
      io_t::item_change_t change;
      changed = system->io->refine_item(&change, container, index, skill->effect_value1())->result != io_t::refused;
      break;
    }
    case kAddAttachment:
      changed = data::item_add_append(data::item_table_for_change(container).records[at], skill->effect_value1());
      break;
    default: break;
  }
  if (!changed || !target()) return with_sound(io_t::refused);
  // A second copy goes to the tool's use, which takes it by non-const pointer, so that before
  // stays fit for the undo.
  data::item_t before_use = before;
  const io_t::result_id result =
      use_tool(tool, state, &before_use, &data::item_table_for_change(container).records[at]);
  if (result == io_t::refused) {
    // The tool was not used: the change is taken back.
    std::vector<data::item_t>& records = data::item_table_for_change(container).records;
    // Restores only if the place still exists and holds the same item id, lest another record be
    // overwritten.
    if (at < records.size() && records[at].id == before.id) records[at] = before;
  }
  return with_sound(result);
}

std::unique_ptr<itemlike_data_t> extra_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                  const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index, source);
}

// ---- Transfer -------------------------------------------------------------------------------------

bool transfer_menu_t::data_t::compute_choosable() const {
  const data::item_t* const record = target();
  if (!system->io->in_dungeon() || !record || !record->info) return false;
  if ((record->info->item_flags() & kNoTransferFlag) != 0 || !data::item_is_identified(*record)) return false;
  // The carried tool may be its own target only as a plain stack of two or more: a single one
  // cannot be both sent away and used.
  if (!source.record && index == source.index && (record->is_equipment() || record->stack() < 2)) return false;
  const std::int32_t code = data::item_can_move(data::item_table(data::item_box::storage), data::item_table(container),
                                                *record);
  // A full storage still leaves the row choosable, so that decide can say so with a notice; other
  // refusals dim its name.
  return code == data::item_ok || code == data::item_full;
}

bool transfer_menu_t::data_t::is_choosable() const {
  if (choosable < 0) choosable = compute_choosable() ? 1 : 0;
  return choosable != 0;
}

wstring_t transfer_menu_t::data_t::name() const {
  const wstring_t full = tool_target_data_t::name();
  return is_choosable() ? full : dim_colour_tags(full);
}

io_t::result_id transfer_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                                bool) const {
  const auto [valid, found_tool] = resolve_source(source);
  if (!target() || !valid) return with_sound(io_t::refused);
  std::int32_t tool = found_tool;
  data::item_container_t& bag = data::item_table_for_change(container);
  data::item_container_t& storage = data::item_table_for_change(data::item_box::storage);
  const data::item_t& record = bag.records[static_cast<std::size_t>(index)];
  io_t::result_id result = io_t::refused;
  switch (data::item_can_move(storage, bag, record)) {
    case data::item_ok: {
      // record refers into the bag, where the move can remove it, so the message and the tool's
      // use work on this copy.
      data::item_t copy = record;
      battle::logic::queue_item_name_message(data::io_t::active_character(),
                                             source.record ? source.record->id : source.id, copy);
      const bool still_carried = data::item_move(storage, bag, record, true).first;
      // Records behind a removed one move up by a place: with the target at 2, a tool at 5 is now
      // at 4, one at 1 stays. A tool at the feet has -1 and is never shifted.
      if (!still_carried && tool > index) --tool;
      result = use_tool(tool, state, nullptr, &copy);
      break;
    }
    case data::item_full:
      system->io->show_notice(message_text(kStorageFullNotice), 0);
      // Nothing was moved and the tool is unused, yet the answer is not a refusal, so the
      // accepting sound plays; the locked case keeps refused.
      result = io_t::started;
      break;
    case data::item_blocked_by_lock: system->io->show_notice(message_text(kLockedNotice), 0); break;
    default: break;
  }
  return with_sound(result);
}

std::unique_ptr<itemlike_data_t> transfer_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                     const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index, source);
}

std::unique_ptr<itemlike_plugin_t> make_tool_target_plugin(system_t& system, const std::int32_t use_kind,
                                                           tool_source_t source) {
  switch (use_kind) {
    case 1: return std::make_unique<appraise_menu_t::plugin_t>(system, std::move(source));
    case 3:
    case 4: return std::make_unique<extra_menu_t::plugin_t>(system, std::move(source));
    case 6: return std::make_unique<transfer_menu_t::plugin_t>(system, std::move(source));
    default: return nullptr;
  }
}

}  // namespace tovrane::camp
