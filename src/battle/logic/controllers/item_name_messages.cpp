// The pending item-name queue: insertion from the transfer menu and the message effect's read.
#include "battle/logic/controllers/item_name_messages.h"


#include "data/item/record/item_names.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t item_name_tag_kind = 2;

// The cast to unsigned keeps the shift from spreading the sign bit: 0x80000001 gives 0x80, not a
// negative number.
std::uint32_t id_class(std::int32_t id) { return static_cast<std::uint32_t>(id) >> 24; }

bool first_id_matches(std::int32_t id, const item_name_match_t& action) {
  switch (id_class(id)) {
    case 0x00: return id == action.base_kind_id;
    case 0x20: return id == action.unit_id;
    default: return false;
  }
}

// The top byte selects the field to compare: 0x03000001 is held against the item id and 0x10000005
// against the row id. An id of another class never matches.
bool second_id_matches(std::int32_t id, const item_name_match_t& action) {
  const std::uint32_t kind = id_class(id);
  if (kind >= 2 && kind <= 8) return id == action.item_id;
  return kind == 0x10 && id == action.row_id;
}

// Drops the entries stamped at or before `now` less the lifetime.
void drop_expired_item_names(std::multimap<double, timed_message_t>& queue, double now) {
  // Keys are in ascending order, so the expired entries form the front of the queue. With now at
  // 100 and a lifetime of 30, a stamp of 70 goes and one of 70.5 stays.
  queue.erase(queue.begin(), queue.upper_bound(now - item_name_message_lifetime));
}

}  // namespace

std::multimap<double, timed_message_t>& item_name_messages() {
  static std::multimap<double, timed_message_t> queue;
  return queue;
}

std::multimap<double, timed_message_t>::iterator queue_timed_message(double stamp, timed_message_t message) {
  return item_name_messages().emplace(stamp, std::move(message));
}

void queue_item_name_message(std::int32_t first_id, std::int32_t second_id, const data::item_t& item) {
  if (item.info == nullptr) return;
  // The name is built here and stored as text, so the entry does not refer to the item afterwards.
  timed_message_t message{first_id, second_id, item_name_tag_kind, wstring_t(u"[ffff40]"),
                          data::item_full_name(item, 0, 5, 10, 3, 8, true, true, false)};
  // One clock reading serves both the expiry and the new stamp, so the new entry cannot be older
  // than the moment the queue was pruned for.
  const double now = GetHighResolutionTime();
  drop_expired_item_names(item_name_messages(), now);
  queue_timed_message(now, std::move(message));
}

std::vector<timed_message_t> take_item_name_messages(std::int32_t text_id, const item_name_match_t& action) {
  std::vector<timed_message_t> taken;
  // This return comes before the pruning, so expired entries stay queued until a later look.
  if (text_id == 0) return taken;
  std::multimap<double, timed_message_t>& queue = item_name_messages();
  drop_expired_item_names(queue, GetHighResolutionTime());
  for (auto entry = queue.begin(); entry != queue.end();) {
    const timed_message_t& message = entry->second;
    if (first_id_matches(message.first_id, action) && second_id_matches(message.second_id, action)) {
      // Both ids are compared before the text is moved out, and the emptied entry is then erased.
      // The iterator that erase returns keeps the loop valid.
      taken.push_back(std::move(entry->second));
      entry = queue.erase(entry);
    } else {
      ++entry;
    }
  }
  return taken;
}

namespace test {
void reset_item_name_messages() { item_name_messages().clear(); }
}  // namespace test

}  // namespace tovrane::battle::logic
