// The player's room scope and its two fixed forms.
#include "battle/logic/view/room_scope.h"

#include <utility>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/view/view_batch.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle::logic {

// Decides what the player sees from a cell and passes the result on as act orders or as suborders.
// The shared walk compares the view with the scope token kept on the player's controller, opens or
// lets go that token, and fills one batch with the figures to hide or show. `enter` runs before
// the refresh and `scoped` after it, so in both forms the scope precedes the hides, discards and
// markers. The two forms differ only in the callbacks they pass.
std::int32_t scope_blind_mode(const unit::sight_t& view) { return view.whole_floor ? 1 : 2; }

void room_scope(const std::int32_t cell, unit::player_unit_t& player, const unit::sight_t& view, const bool initial,
                const bool force, const scope_enter_t& enter, const scope_finish_t& scoped) {
  if (player.system == nullptr) return;
  system_t& system = *player.system;
  const std::int32_t room = stratum::room_index_of_cell(system.floor, cell);
  pc_t& controller = get_pc(player);
  scoped_t batch(controller.blind);
  std::shared_ptr<unsigned int>& token = controller.scope_token;
  // The token is moved into the batch instead of being dropped, so it lives on until the discard
  // made from the show list lets it go.
  const auto let_token_go = [&batch, &token] { batch.show_list.push_back(std::move(token)); token.reset(); };
  // The token's value is the range it was opened with. Held at 1 with a view range of 2 in a
  // corridor, it goes to the show list here and the branch below opens a new one at 2.
  if (token && *token != static_cast<unsigned int>(view.range)) let_token_go();
  if (view.whole_floor || room == -1) {
    if (!token) {
      token = std::make_shared<unsigned int>(static_cast<unsigned int>(view.range));
      if (enter) enter(player, view.range, token, initial);
    }
    refresh_view_all(batch, system, player, view.range);
  } else if (token) {
    let_token_go();
    refresh_view_at(batch, system, player, view.range, controller.mark_filter, room);
  } else if (initial || force) {
    refresh_view_at(batch, system, player, view.range, controller.mark_filter, room);
  }
  // Runs even when nothing was refreshed: the flush of an empty batch can still store a new blind
  // mode.
  if (scoped) scoped(std::move(batch));
}

void room_scope_orders(order_list& orders, unit::player_unit_t& player, const std::int32_t cell,
                       const unit::sight_t& view, const bool initial, const bool force) {
  const std::int32_t blind_mode = scope_blind_mode(view);
  room_scope(
      cell, player, view, initial, force,
      [&orders](unit::player_unit_t& unit, const std::int32_t range, const std::shared_ptr<unsigned int>& token,
                const bool first) { push_scope(orders, unit, range, token, first); },
      [&orders, &player, initial, blind_mode, force](scoped_t&& batch) {
        flush_scope_orders(orders, batch, player, initial, blind_mode, force);
      });
}

void room_scope_action(act::action_t& action, unit::player_unit_t& player, const std::int32_t cell,
                       const unit::sight_t& view, const bool initial, const bool force) {
  const std::int32_t blind_mode = scope_blind_mode(view);
  room_scope(
      cell, player, view, initial, force,
      [&action](unit::player_unit_t&, const std::int32_t range, const std::shared_ptr<unsigned int>& token,
                const bool first) { append_suborder(action, make_scope_so(range, token, first)); },
      [&action, initial, blind_mode, force](scoped_t&& batch) {
        flush_view_batch(action, batch, initial ? 1 : 0, blind_mode, force);
      });
}

void push_scope(order_list& orders, unit::unit_t& unit, const std::int32_t range,
                const std::shared_ptr<unsigned int>& token, const bool initial) {
  std::unique_ptr<act::scope_t> order = make_scope(unit, range, token, initial);
  // `make_scope` returns the chained form addressed to the unit, so only the later scopes need
  // rewriting, before the order is moved into the list.
  if (!initial) {
    order->unit = gameid::UNIT_NONE;
    order->detached = true;
  }
  orders.push_back(std::move(order));
}

}  // namespace tovrane::battle::logic
