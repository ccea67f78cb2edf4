// The battle-log lines of floor objects: collected per object, then written onto a chain with a
// pause after them, or handed to an act batch as orders.
#include "battle/bridge/log_batch.h"

#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {

namespace {

// The step-on messages by object kind.
constexpr std::int32_t kStepOnTrapText = 0x73;   // kinds 3, 5 and 12
constexpr std::int32_t kStepOnPitText = 0x74;    // kind 4
constexpr std::int32_t kStepOnItemText = 0x72;   // kinds 6-11
constexpr double kPauseAfterLines = 0.5;

// A result of 0 stands for no message, and add_lower_message stops on it before looking up any
// text. Kind 8, for example, gives 0x72, while kind 2 gives 0.
std::int32_t step_on_message(const std::int32_t kind) {
  if (kind == 3 || kind == 5 || kind == 12) return kStepOnTrapText;
  if (kind == 4) return kStepOnPitText;
  if (kind >= 6 && kind <= 11) return kStepOnItemText;
  return 0;
}

}  // namespace

// The sequence number is copied here, so lines written later keep the number the battle had at
// this moment even if its counter has moved on.
main_t::log_batch_t::log_batch_t(system_t& system)
    : system(system), presentation(system.presentation), sequence(system.order_sequence) {}

void main_t::log_batch_t::add_lines(const std::int32_t message, const std::function<void(bt_message_t&)>& fill,
                                    const bool mark_first) {
  bool first = mark_first;
  const std::int32_t count = bt_text_line_count(2, message);
  for (std::int32_t line = 0; line < count; ++line) {
    bt_message_t text = expand_bt_text_tags(message, line);
    if (text.text.empty()) continue;
    fill(text);
    add(std::move(text.text), first);
    first = false;
  }
}

void main_t::log_batch_t::add_lower_message(const unit::lower_t& object) {
  const std::int32_t message = step_on_message(lower_kind(object));
  if (message == 0) return;
  add_lines(message, [&](bt_message_t& text) { unit::append_lower_name(text, object); }, true);
}

void main_t::log_batch_t::add_named_lines(const std::int32_t message, const unit::lower_t& object) {
  // Unmarked lines count as part of the message before them, so drop_last_message removes them
  // along with it.
  add_lines(message, [&](bt_message_t& text) { unit::append_lower_name(text, object); }, false);
}

void main_t::log_batch_t::drop_last_message() {
  const auto first = std::find_if(lines.rbegin(), lines.rend(), [](const line_t& line) { return line.first; });
  if (first == lines.rend()) return;
  // The base of a reverse iterator points one past the element found, hence the step back. With
  // marks true, false, true, false, the last two lines go and the first two stay.
  lines.erase(std::prev(first.base()), lines.end());
}

void main_t::log_batch_t::flush(const chain_t& chain) {
  if (presentation != nullptr && !lines.empty()) {
    for (const line_t& line : lines) presentation->push(chain, presentation->log_command(sequence, line.text, line.first));
    // Set only when lines were really pushed, since finish adds its pause on the strength of this
    // flag. An empty batch therefore causes no pause.
    flushed = true;
  }
  lines.clear();
}

void main_t::log_batch_t::flush_to_root(const chain_t& chain) {
  // Without a presentation there is no root chain to ask for, and flush then merely empties the
  // list.
  if (chain || presentation == nullptr) {
    flush(chain);
  } else {
    flush(presentation->root_chain());
  }
}

void main_t::log_batch_t::finish(const chain_t& chain) {
  if (!flushed || presentation == nullptr) return;
  // Clearing the flag gives one pause for however many flushes came before, and a second call adds
  // nothing.
  flushed = false;
  system.prune_presentation_waits();
  system.pending_tails.push_back(presentation->push(chain, presentation->wait_time(kPauseAfterLines)));
}

void main_t::log_batch_t::move_lines_to(logic::act_orders_t& orders) {
  if (presentation != nullptr) {
    // The flushed flag stays as it was, so lines handed over as orders do not make finish add a
    // pause.
    for (const line_t& line : lines) orders.entries.push_back(presentation->make_log_order(sequence, line.text, line.first));
  }
  lines.clear();
}

}  // namespace tovrane::battle
