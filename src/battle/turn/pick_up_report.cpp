// The pick-up report: the act orders of the items the player took and left.
#include "battle/turn/pick_up_report.h"

#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/records/act_orders.h"
#include "battle/turn/pick_up.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle {
namespace {

// Turns the result of pick_up_items_at into act orders. The bag and the cells have already changed
// when the first order is built, so the orders only show what happened. Each taken item appends
// four orders through report_taken, each left item a single line through item_line, all behind
// what the caller's list already holds.
constexpr std::int32_t picked_up_text = 9;
constexpr std::int32_t left_text = 114;

// Battle text `id` followed by the item's coloured name, as a line following the player.
std::shared_ptr<act::order_t> item_line(const unit::unit_t& player, std::int32_t id, const unit::litem_t& item) {
  const wstring_t text = logic::compose_bt_line(id, [&item](bt_message_t& line) { unit::append_lower_name(line, item); });
  return logic::make_log_order_for(player, text);
}

void report_taken(logic::act_orders_t& orders, const unit::unit_t& player, const unit::litem_t& item) {
  auto pop = std::make_shared<act::pop_item_t>(0);
  pop->item = item.item.id;
  pop->cell = {player.area().left, player.area().top};
  orders.entries.push_back(std::move(pop));

  // The figure goes by the floor object's own id, while the pop-up above uses the id of the item
  // record inside it; the two must not be swapped.
  std::shared_ptr<act::del_unit_actor_t> erase = logic::make_del_unit_actor(static_cast<gameid::UNIT_ID>(item.id));
  logic::address_units(*erase, player, nullptr, true);
  orders.entries.push_back(std::move(erase));

  logic::shared_order sound;
  logic::push_se_speak(sound, player, nullptr, {}, u8string_t(u8"sb050"));
  orders.entries.push_back(std::move(sound));
  orders.entries.push_back(item_line(player, picked_up_text, item));
}

}  // namespace

bool pick_up_and_report(logic::act_orders_t& orders, unit::unit_t& player) {
  const picked_items_t picked = pick_up_items_at(player);
  // Taken items are gone from the cells by now; the pointers in the picked lists keep them
  // readable here.
  for (const std::shared_ptr<unit::litem_t>& item : picked.taken) report_taken(orders, player, *item);
  for (const std::shared_ptr<unit::litem_t>& item : picked.left) orders.entries.push_back(item_line(player, left_text, *item));
  return picked.not_handled;
}

}  // namespace tovrane::battle
