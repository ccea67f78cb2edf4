// The battle-log lines that handling floor objects collects before they go onto a presentation
// chain together, with the battle's sequence number at the batch's creation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/system/main.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle {

class presentation_services_t;

class main_t::log_batch_t {
 public:
  struct line_t {
    std::u16string text;
    bool first = false;  // the first line of a message
  };

  // An empty batch; without a presentation the lines are only collected.
  explicit log_batch_t(system_t& system);

  // The object's step-on message: its lines each with the object's coloured name.
  void add_lower_message(const unit::lower_t& object);
  // The lines of a battle-log message, each with the object's name (none marked first).
  void add_named_lines(std::int32_t message, const unit::lower_t& object);
  // The lines of a battle-log message as they are filled by `fill` (none marked first).
  void add_lines(std::int32_t message, const std::function<void(bt_message_t&)>& fill, bool mark_first);
  void add(std::u16string text, bool first) { lines.push_back({std::move(text), first}); }
  // Removes the lines back to and including the last one marked first.
  void drop_last_message();

  // A log command per line onto the chain; the batch is then empty and flushed.
  void flush(const chain_t& chain);
  // The same onto the root chain when `chain` is none.
  void flush_to_root(const chain_t& chain);
  // After a flush: a 0.5 s pause after the lines, its tail kept among the battle's pending tails.
  void finish(const chain_t& chain);
  // One log order per line appended to the orders; the batch is then empty.
  void move_lines_to(logic::act_orders_t& orders);

  std::vector<line_t> lines;
  system_t& system;
  presentation_services_t* presentation = nullptr;
  bool flushed = false;
  std::uint64_t sequence = 0;
};

}  // namespace tovrane::battle
