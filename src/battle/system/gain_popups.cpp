// The gains of a turn as pop-ups: captured valets, kotodama and youkon. Each batch drains its
// list into named entries of the presentation; a blocking token that every entry holds keeps the
// running battle busy until all of them have played.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/global_object.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"
#include "script/variables/script_variables.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kotodama_text = 211, one_youkon_text = 212, some_youkon_text = 213, joined_valet_text = 240;
constexpr std::int32_t kotodama_text_category = 1;
constexpr double popup_wait = 0.25;  // seconds before a kotodama or youkon line

// The position of a cell index on the floor grid; an index beyond the grid is none.
horizontal_t<int> cell_position(const std::int32_t cell) {
  constexpr std::int32_t none = static_cast<std::int32_t>(0x80000000u);
  if (cell < 0 || cell >= stratum::grid_cell_count || stratum::grid_width <= 0) return {none, none};
  return {cell % stratum::grid_width, cell / stratum::grid_width};
}

// The blocking token into the running battle's blocking list.
void block_running_battle(system_t& system, const std::shared_ptr<int>& token) {
  if (const std::shared_ptr<main_t> running = system.main.lock()) running->watch_list.push_back(token);
}

// The wait, the log line and the pop-up of a kotodama or youkon gain on the root chain.
void push_gain_popup(presentation_services_t& shown, const std::uint64_t sequence, const std::u16string& text,
                     command_t popup) {
  const chain_t root = shown.root_chain();
  shown.push(root, shown.wait_time(popup_wait));
  shown.push(root, shown.log_command(sequence, text, true));
  shown.push(root, std::move(popup));
}

// Drains the list into named entries on the root chain after a zero wait (`wait_each`: a zero
// wait before every entry too): each gain once, the sequence advanced per entry, every entry
// holding the blocking token that the running battle then watches.
template <class Gain, class Step>
bool queue_gain_popups(system_t& system, std::vector<Gain>& list, const std::u16string& name, const bool wait_each,
                       Step step) {
  if (list.empty() || system.presentation == nullptr) return false;
  presentation_services_t& shown = *system.presentation;
  auto token = std::make_shared<int>(0);
  const chain_t root = shown.root_chain();
  shown.push(root, shown.wait_time(0.0));
  while (!list.empty()) {
    const Gain gain = list.front();
    std::erase(list, gain);  // a gain is reported once per batch
    ++system.order_sequence;
    if (wait_each) shown.push(root, shown.wait_time(0.0));
    shown.push(root, shown.named_entry(name, [step, gain, token] { step(gain); }));
  }
  block_running_battle(system, token);
  return true;
}

}  // namespace

bool system_t::show_capture_popups() {
  return queue_gain_popups(*this, data::global_object().captured_valets, u"capture", true,
                           [this](const data::global_object_t::captured_valet_t& gain) {
                             capture_popup_step(gain.valet_id, gain.cell);
                           });
}

bool system_t::show_kotodama_popups() {
  return queue_gain_popups(*this, data::global_object().pending_kotodama, u"kotodama", false,
                           [this](const data::global_object_t::pending_kotodama_t& gain) {
                             kotodama_popup_step(gain.text, {gain.cell.x, gain.cell.y});
                           });
}

void system_t::capture_popup_step(const std::int32_t valet_id, const std::int32_t cell) {
  if (presentation != nullptr) presentation->push(presentation->root_chain(), presentation->popup_unit(valet_id, cell_position(cell)));
  script::set_script_var("BtlArg0", valet_id);
}

void system_t::kotodama_popup_step(const std::int32_t kotodama_id, const horizontal_t<int>& position) {
  if (presentation != nullptr) {
    push_gain_popup(*presentation, order_sequence, expand_bt_text_tags(kotodama_text, 0).text,
                    presentation->popup_gain(static_cast<std::uint32_t>(kotodama_id), position));
  }
  const auto id = static_cast<std::uint32_t>(kotodama_id);
  script::set_script_var("BtlArg0", static_cast<std::int32_t>(id & 0xffffu));
  script::set_script_var("BtlArg1", static_cast<std::int32_t>((id >> 20) & 0xfu));
}

void system_t::youkon_popup_step(const std::int32_t cell, const std::int32_t amount) {
  if (presentation != nullptr) {
    bt_message_t message = expand_bt_text_tags(amount == 1 ? one_youkon_text : some_youkon_text, 0);
    if (amount != 1) {
      const std::string digits = std::to_string(static_cast<std::uint32_t>(amount));
      message.format_bt_text_name(bt_tag_num, std::u16string(digits.begin(), digits.end()));
    }
    push_gain_popup(*presentation, order_sequence, message.text, presentation->popup(cell_position(cell)));
  }
  script::set_script_var("BtlArg1", amount);
}

void system_t::popup_kotodama(const std::int32_t text_id, const bool log, const horizontal_t<int>& position) {
  if (presentation == nullptr) return;
  const chain_t root = presentation->root_chain();
  presentation->push(root, presentation->popup_gain(static_cast<std::uint32_t>(text_id), position));
  if (!log || text_id == 0) return;
  bt_message_t message = expand_bt_text_tags(kotodama_text, 0);
  message.bttext_expand(bt_tag_str, &bt_text_wide(find_bt_text(kotodama_text_category, text_id)), nullptr);
  presentation->push(root, presentation->wait_time(popup_wait));
  presentation->push(root, presentation->log_command(order_sequence, message.text, true));
}

void system_t::popup_youkon(const std::int32_t amount, const bool log, const horizontal_t<int>& position) {
  if (presentation == nullptr) return;
  const chain_t root = presentation->root_chain();
  presentation->push(root, presentation->popup(position));
  if (!log || amount <= 0) return;
  bt_message_t message = expand_bt_text_tags(amount == 1 ? one_youkon_text : some_youkon_text, 0);
  if (amount != 1) message.replace_num_tag(amount);
  presentation->push(root, presentation->wait_time(popup_wait));
  presentation->push(root, presentation->log_command(order_sequence, message.text, true));
}

void system_t::announce_added_summons() {
  const std::shared_ptr<const std::vector<std::int32_t>> before = valet_units();
  data::note_valet_table_change();
  const std::shared_ptr<const std::vector<std::int32_t>> after = valet_units();
  if (presentation == nullptr || !after) return;
  for (const std::int32_t valet : *after) {
    if (before && std::find(before->begin(), before->end(), valet) != before->end()) continue;
    bt_message_t message = expand_bt_text_tags(joined_valet_text, 0);
    message.colored_categorized_text(valet, bt_colour_skill);
    presentation->log_line(order_sequence, message.text, true);
  }
}

}  // namespace tovrane::battle
