// Using an item on other items: the item's target mode decides what its suborder hook receives
// (the battle logic hands the hook back); the all-items kind may, by a trial on the floor's
// generator, identify the whole bag.
#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/orders/log_orders.h"
#include "data/bridge/data_io.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle {

namespace {

enum : std::int32_t { kAllItems = 1, kTwoItems = 3, kOneItem = 6 };
constexpr std::int32_t kIdentifyChanceEntry = 76;  // battle configuration, a real
constexpr std::int32_t kIdentifiedAllEffect = 0x23000009;
constexpr std::int32_t kTwoItemsText = 106;

// Whether the trial on the floor state's generator succeeds (the floor state goes stale).
bool identify_all_trial() {
  return data::bernoulli_trial(data::identify_trial_stream(), btconfig_double(kIdentifyChanceEntry, 0.0));
}

// A copy of the skill record with another id, owned by the request.
void replace_effect_id(logic::action_context_t& context, const std::int32_t id) {
  info::skillinf_t& copy = context.owned_skills.emplace_back(*context.skill);
  copy.set_field<std::int32_t>(0, id);
  context.skill = &copy;
}

}  // namespace

void item_pair_log::operator()(std::vector<std::unique_ptr<act::suborder_t>>& suborders) const {
  wstring_t text = logic::compose_bt_line(kTwoItemsText, [this](bt_message_t& message) {
    data::format_item_name_count(message, first);
    data::format_item_name_count(message, second);
  });
  suborders.push_back(logic::make_show_log_moved<4>(std::move(text)));
}

std::function<void(std::vector<std::unique_ptr<act::suborder_t>>&)> item_act_hook(
    const std::int32_t mode, std::vector<data::item_t> records) {
  if (mode == kTwoItems && records.size() == 2) return item_pair_log{std::move(records[0]), std::move(records[1])};
  return {};
}

io_t::result_id io_t::start_item_use(unit::unit_t& player, const item_t& item, logic::action_context_t& context,
                                     camp::completion_ptr& completion, const item_t* target_a,
                                     const item_t* target_b) {
  if (item.info != nullptr && !item.is_equipment() && system->logic != nullptr) {
    const std::int32_t mode = item.info->field<std::int32_t>(32);
    if (mode == kAllItems && target_b != nullptr) {
      std::vector<data::item_t> targets;
      if (target_b->id != 0) identify_item_kind(target_b->id);
      targets.push_back(*target_b);
      if (identify_all_trial()) {
        data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
        for (std::size_t i = 0; i < bag.records.size(); ++i) {
          if (bag.records[i].id == 0) {
            targets.push_back(bag.records[i]);
          } else if (is_unidentified(bag.records[i])) {
            identify_item_kind(bag.records[i].id);
            targets.push_back(bag.records[i]);
          }
        }
        if (context.skill != nullptr) replace_effect_id(context, kIdentifiedAllEffect);
      }
      context.suborder_hook = system->logic->item_use_hook(mode, std::move(targets));
    } else if (mode == kTwoItems && target_a != nullptr && target_b != nullptr) {
      context.suborder_hook = system->logic->item_use_hook(mode, {*target_a, *target_b});
    } else if (mode == kOneItem && target_b != nullptr) {
      context.suborder_hook = system->logic->item_use_hook(mode, {*target_b});
    }
  }
  return start_now(player, completion, context);
}

}  // namespace tovrane::battle
