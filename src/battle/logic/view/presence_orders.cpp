// The show-and-hide orders of a computer-controlled unit over its presence token.
#include "battle/logic/view/presence_orders.h"

#include <memory>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"

namespace tovrane::battle::logic {
namespace {

// Hides and shows a computer-controlled unit's figure, each in one form for an order list and one
// for a running action. The shared token `hide_counter` stands for the hide in force: hiding makes
// it if needed and ties the hide to it, showing takes it from the unit and hands it to a discard.
// `factor` holds the level last set, and the controller's `hidden` flag follows both directions.
constexpr std::int32_t presence_hide_value = 2;
constexpr std::int32_t presence_show_value = 1;
constexpr double shown_level = 1.0;
constexpr double immediate_discard_wait = 0.1;

// Decides the visibility of the views of every action already listed that no show or hide
// decided yet: hidden or shown.
void decide_listed_views(act_orders_t& orders, const bool hidden) {
  const auto decide = [hidden](act::detail::pre_unit_t& view) {
    // The first decision wins: a view settled by an earlier hide is not reopened by a later show,
    // and the other way round.
    if (view.visibility_decided) return;
    view.visibility_decided = true;
    view.stopped = hidden;
  };
  for (const std::shared_ptr<act::order_t>& order : orders.entries) {
    // Orders that are not actions carry no views to decide and are passed over.
    auto* const action = dynamic_cast<act::action_t*>(order.get());
    if (action == nullptr) continue;
    decide(action->user);
    for (act::subject_t& subject : action->subjects) decide(subject);
  }
}

bool figure_fading(const unit::npc_unit_t& unit) {
  return unit.system != nullptr && unit.system->presentation != nullptr &&
         unit.system->presentation->is_actor_fading(unit.id);
}

// Stops the controller and takes the hide level; false when the figure is hidden at that level
// already (a new token is made when none lives).
bool begin_hide(unit::npc_unit_t& unit, double& level) {
  // The flag is set even when false is returned, so a repeated hide still keeps the controller
  // stopped.
  get_ai(unit).hidden = true;
  level = unit.action_weight();
  if (!unit.hide_counter) {
    unit.hide_counter = std::make_shared<std::int32_t>(0);
  } else if (unit.factor == level) {
    return false;
  }
  unit.factor = level;
  return true;
}

}  // namespace

void push_hide(unit::npc_unit_t& unit, act_orders_t& orders, const unit::unit_t* const viewer) {
  decide_listed_views(orders, true);
  double level = 0.0;
  if (!begin_hide(unit, level)) return;
  auto hide = std::make_shared<act::hide_t>(0);
  hide->owner = unit.hide_counter;
  hide->opacity = level;
  hide->figure = static_cast<gameid::UNIT_ID>(unit.id);
  hide->priority = presence_hide_value;
  if (viewer == nullptr) {
    hide->unit = static_cast<gameid::UNIT_ID>(unit.id);
    hide->detached = true;
  } else {
    // With a viewer the hide is chained behind that viewer, unless the figure is already fading,
    // in which case it runs detached.
    const bool fading = figure_fading(unit);
    hide->unit = static_cast<gameid::UNIT_ID>(viewer->id);
    hide->detached = fading;
    hide->timing = fading;
  }
  orders.entries.push_back(std::move(hide));
}

void push_hides(unit::npc_unit_t& unit, act::action_t& action) {
  double level = 0.0;
  if (!begin_hide(unit, level)) return;
  auto hides = std::make_unique<act::hides_so<7>>();
  // The sub-order holds the token weakly, so the unit's `hide_counter` is what keeps it alive.
  hides->targets.emplace_back(static_cast<gameid::UNIT_ID>(unit.id), level, std::weak_ptr<void>(unit.hide_counter));
  hides->priority = presence_hide_value;
  append_suborder(action, std::move(hides));
}

void push_show(unit::npc_unit_t& unit, act_orders_t& orders, const bool immediate, const unit::unit_t* const viewer) {
  // Moving the token out ends the unit's claim, so the next hide makes a fresh one. Without a
  // token no order is made, but the flag and the listed views below are still set.
  if (std::shared_ptr<std::int32_t> token = std::move(unit.hide_counter)) {
    unit.hide_counter.reset();
    if (immediate) {
      auto show = std::make_shared<act::show_t>(0);
      show->unit = static_cast<gameid::UNIT_ID>(unit.id);
      show->owner = token;
      show->figure = static_cast<gameid::UNIT_ID>(unit.id);
      show->priority = presence_show_value;
      show->timing = true;
      orders.entries.push_back(std::move(show));
      // The discard comes after the show that names the same token and waits 0.1, so the token is
      // not given up ahead of the show.
      orders.entries.push_back(make_waited_discard(unit, immediate_discard_wait, token));
    } else {
      const unit::unit_t& addressed = viewer != nullptr ? *viewer : unit;
      orders.entries.push_back(make_discard_order(addressed, token));
    }
    unit.factor = shown_level;
  }
  get_ai(unit).hidden = false;
  decide_listed_views(orders, false);
}

void push_show_so(unit::npc_unit_t& unit, act::action_t& action, const bool immediate) {
  if (std::shared_ptr<std::int32_t> token = std::move(unit.hide_counter)) {
    unit.hide_counter.reset();
    if (immediate) {
      // The show gets a token of its own, separate from the hide's. It is passed on weakly, so
      // this local pointer must keep it alive until the discard below takes it over.
      auto shown = std::make_shared<std::int32_t>(0);
      figure_list_t figures;
      figures.emplace_back(static_cast<gameid::UNIT_ID>(unit.id), std::weak_ptr<void>(shown));
      make_show_hide_so(action, std::move(figures), true, false, presence_show_value);
      add_discard_object_ex(action, std::move(shown));
    }
    // The hide's token is discarded in both cases, after the show's when there is one.
    add_discard_object(action, std::move(token));
    unit.factor = shown_level;
  }
  get_ai(unit).hidden = false;
}

}  // namespace tovrane::battle::logic
