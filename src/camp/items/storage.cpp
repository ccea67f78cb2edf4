// The storage and delivery lists: moving a chosen item, the headers, and the receive-all row with
// its question and notices.
#include "camp/items/storage.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "battle/hud/boxes.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/item/containers/container_helpers.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Moves items between the belongings, the storage and the delivery box, one chosen row at a time
// or the whole box at once. A row hands its container and index to the bridge and returns a result
// to its list, while the receive-all row works on the container tables directly, after a trial has
// picked the question to ask. Notices and questions finish later through callbacks, which hold the
// list weakly so that a closed list is simply skipped.
void storage_list_position(menu_point_t& position, const std::int32_t width) {
  position = {list_window_x(width), kListWindowTop};
}

// Capped before narrowing, since a size above INT32_MAX could otherwise show up as a negative
// count.
std::int32_t storage_number(const std::size_t value) {
  return static_cast<std::int32_t>(std::min<std::size_t>(value, INT32_MAX));
}

// A capacity as the text reads it: its bits unchanged, so "%u" shows the whole limit.
std::int32_t storage_capacity(const std::uint32_t limit) { return static_cast<std::int32_t>(limit); }

// Sends the list's current row to its description again (after a box over it closed).
void describe_list_again(const std::weak_ptr<node_t>& list) {
  // The lock keeps the node alive during the refresh. If the list is gone, the cast of a null
  // pointer gives null and nothing happens.
  const std::shared_ptr<node_t> held = list.lock();
  if (auto* const menu = dynamic_cast<menu_node_t*>(held.get())) menu->refresh_selection();
}

}  // namespace

io_t::result_id moving_item_data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                           bool) const {
  io_t& bridge = *system->io;
  // Asking first turns away a move that cannot be made, but the move itself can still fail, so
  // both answers end in the same refusal. The Control key is read at the moment of the move.
  if (!bridge.can_move_item(destination, container, index)) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  if (!bridge.move_item(destination, container, index, control_key_held())) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  PlaySoundEffect(u"se001");
  return io_t::used;
}

wstring_t container_counts_header(const text_id id, const std::initializer_list<data::item_box> containers) {
  const wstring_t pattern = message_text(id);
  if (pattern.empty()) return pattern;
  std::vector<std::int32_t> numbers;
  for (const data::item_box box : containers) {
    const data::item_container_t& table = data::item_table(box);
    // Each container adds a pair, count before capacity: 12 records with a limit of 50 add 12 and
    // 50.
    numbers.push_back(storage_number(table.records.size()));
    numbers.push_back(storage_capacity(table.limit));
  }
  const std::u16string text(text_view(pattern));
  // The format letters must agree with the arguments in number, hence one branch for one container
  // and one for two. Other numbers of containers return the text unformatted.
  if (numbers.size() == 2) return format_text(text.c_str(), "ii", numbers[0], numbers[1]);
  if (numbers.size() == 4) return format_text(text.c_str(), "iiii", numbers[0], numbers[1], numbers[2], numbers[3]);
  return pattern;
}

// ---- Entrust and withdraw -------------------------------------------------------------------------

void entrust_menu_t::plugin_t::on_open(menu_point_t& position) { storage_list_position(position, window_width()); }

wstring_t entrust_menu_t::plugin_t::title() { return message_text(47); }

std::unique_ptr<itemlike_data_t> entrust_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                    const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index);
}

void withdraw_menu_t::plugin_t::on_open(menu_point_t& position) { storage_list_position(position, window_width()); }

wstring_t withdraw_menu_t::plugin_t::title() { return message_text(48); }

std::unique_ptr<itemlike_data_t> withdraw_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                     const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index);
}

// ---- Delivery -----------------------------------------------------------------------------------

bool delivery_menu_t::box_empty() { return data::item_table(data::item_box::delivery).records.empty(); }

bool delivery_menu_t::storage_full() {
  const data::item_container_t& storage = data::item_table(data::item_box::storage);
  // A storage at its limit can still take units that merge into stacks it holds, so a trial of the
  // move decides: 50 records of 50 count as full only if nothing would move. An empty box moves
  // nothing either, which is why callers test box_empty as well.
  if (storage.records.size() < storage.limit) return false;
  return data::item_can_move_all(storage, data::item_table(data::item_box::delivery)).moved == 0;
}

void delivery_menu_t::plugin_t::on_open(menu_point_t& position) { storage_list_position(position, window_width()); }

wstring_t delivery_menu_t::plugin_t::title() { return message_text(49); }

std::unique_ptr<itemlike_data_t> delivery_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                     const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index);
}

void delivery_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t& menu) {
  // Worked out once, when the rows are made, and kept in the payload, so it may be out of date
  // when the row is decided.
  const bool enabled = !box_empty() && !storage_full();
  const wstring_t label =
      to_basic_string_t(std::u16string(text_view(row_prefix())) + std::u16string(text_view(message_text(kReceiveAll))));
  widget.add_item(label, any::CAny(command_payload_t{kReceiveAll, enabled}), enabled ? kRowColour : kDimmedRowColour,
                  0);
  // The base adds the box's items after the command row, which keeps receive-all on top;
  // visible_rows allows one extra row for it.
  packed_itemlike_plugin_t::make_rows(widget, menu);
}

io_t::result_id delivery_menu_t::plugin_t::on_decide(const text_id id, const bool enabled,
                                                     const inputter::state_t& state) {
  if (id != kReceiveAll) return packed_itemlike_plugin_t::on_decide(id, enabled, state);
  // Callbacks capture this weak pointer instead of the plug-in, since the list may close before a
  // box over it is answered.
  const std::weak_ptr<node_t> weak = list;
  const auto restore = [weak] { describe_list_again(weak); };
  if (!enabled) {
    // The reason is looked up again because the flag dates from the making of the row; if neither
    // reason holds now, the base handles the decision. Emptiness goes first, since an empty box
    // beside a storage at its limit passes both tests.
    const bool empty = box_empty();
    if (!empty && !storage_full()) return packed_itemlike_plugin_t::on_decide(id, enabled, state);
    PlaySoundEffect(u"se003");
    Interface::show_notice(*system, empty ? kBoxEmptyNotice : kStorageFullNotice, restore);
    return result_stay;
  }
  // A trial that moves nothing yet. Its outcome picks the question here and, carried in the
  // answer, the notice afterwards, so the two texts agree.
  const bool fits = data::item_can_move_all(data::item_table(data::item_box::storage),
                                            data::item_table(data::item_box::delivery))
                        .all_moved;
  PlaySoundEffect(u"se001");
  // The plug-in lives as long as its list: the answer reaches it through the list.
  const auto answer = [weak, fits, restore](const bool yes) {
    if (!yes) {
      restore();
      return;
    }
    // Holding the list also keeps its plug-in alive while receive_all runs. If the list has gone
    // by then, a yes moves nothing.
    const std::shared_ptr<node_t> held = weak.lock();
    auto* const menu = dynamic_cast<itemlike_menu_t*>(held.get());
    if (auto* const plugin = menu ? dynamic_cast<plugin_t*>(menu->plugin.get()) : nullptr) plugin->receive_all(fits);
  };
  Interface::show_query(*system, message_text(fits ? kFitsQuestion : kPartlyQuestion), answer, true);
  return result_stay;
}

void delivery_menu_t::plugin_t::receive_all(const bool fits) {
  data::item_container_t& storage = data::item_table_for_change(data::item_box::storage);
  data::item_container_t& box = data::item_table_for_change(data::item_box::delivery);
  // The move comes before the list is shown, so the rows reflect the changed tables. The notice
  // follows, and closing it describes the current row again.
  data::item_move_all(storage, box);
  if (const std::shared_ptr<node_t> held = list.lock()) held->show();
  const std::weak_ptr<node_t> weak = list;
  Interface::show_notice(*system, fits ? kFitsNotice : kPartlyNotice, [weak] { describe_list_again(weak); });
}

}  // namespace tovrane::camp
