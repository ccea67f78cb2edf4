// The pending item-name messages: the camp's transfer menu leaves the name of a handed-over item
// here, and the message effect of a later battle action fills it into its line. One queue for
// the process, in the order of the clock time at which entries came (equal times in arrival
// order); not saved. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

// One pending message.
struct timed_message_t {
  std::int32_t first_id = 0;   // class (top byte) 0: a base-kind id; 0x20: a unit id
  std::int32_t second_id = 0;  // class 2-8: an item id; 0x10: an effect row id
  std::int32_t tag_kind = 2;   // the kind of the text's name tag the name fills
  wstring_t colour;            // the name's colour mark-up
  wstring_t name;              // may be empty
};

// Entries older than this never match and leave the queue at the next look.
inline constexpr double item_name_message_lifetime = 30.0;

// The queue, keyed by `GetHighResolutionTime` seconds.
std::multimap<double, timed_message_t>& item_name_messages();

// Inserts the message under `stamp`, after the entries of an equal stamp.
std::multimap<double, timed_message_t>::iterator queue_timed_message(double stamp, timed_message_t message);

// Queues the item's full name ("[ffff40]", tag kind 2) for the two ids, stamped now; nothing for
// an empty slot. Entries past their lifetime leave the queue first.
void queue_item_name_message(std::int32_t first_id, std::int32_t second_id, const data::item_t& item);

// What the message effect matches entries against: the acting unit and the action.
struct item_name_match_t {
  std::int32_t base_kind_id = 0;  // the id of the acting unit's base record
  std::int32_t unit_id = 0;
  std::int32_t item_id = 0;       // the request's item id
  std::int32_t row_id = 0;        // the effect row's id
};

// The consuming read of the message effect: for a text id of 0 nothing (the queue is untouched);
// otherwise the entries that match the action, in key order, leave the queue and are answered,
// and the entries past their lifetime leave it unanswered.
std::vector<timed_message_t> take_item_name_messages(std::int32_t text_id, const item_name_match_t& action);

namespace test {
// Empties the queue.
void reset_item_name_messages();
}  // namespace test

}  // namespace tovrane::battle::logic
