// Starting an action from an action request: the speaker rule for items, the immediate
// resolution of skills that act at once, and the normal action through the running battle's
// order step.
#include <memory>

#include "battle/logic/action_context.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle {

namespace {

constexpr std::uint8_t kActsAtOnce = 0x02;    // byte 87: resolved without choosing targets
constexpr std::uint8_t kAsksFollowUp = 0x20;  // byte 77: the walk goes on after the action

}  // namespace

void main_t::start_action(unit::unit_t& actor, camp::completion_t& input, logic::action_context_t& context) {
  if (!context.skill || !system->logic || !system->lists || !system->presentation) return;
  const info::skillinf_t& record = *context.skill;
  logic::apply_item_speaker_rule(context, actor, data::valet_active_map(data::game_tables().player_table).size());

  if ((record.bytes[87] & kActsAtOnce) != 0 && !context.targets) {
    logic::resolution_t resolution = system->logic->resolve_action_now(actor, context);
    if (resolution.orders.empty()) return;  // the turn stays with the player
    system->lists->auto_save(true, true, false);
    system->presentation->play_orders(resolution.orders);
    input_mode = 4;
    phase = 0;
    end_input(input, false);
    if ((record.bytes[77] & kAsksFollowUp) != 0) {
      if (!resolution.follow_up) {
        resolution.follow_up = std::make_unique<logic::follow_up_t>();
        resolution.follow_up->flag = 1;
        resolution.follow_up->x = actor.area().left;
        resolution.follow_up->y = actor.area().top;
      }
      follow_up = std::move(resolution.follow_up);
    } else if (resolution.follow_up) {
      follow_up = std::move(resolution.follow_up);
    } else if (system->logic->incapacity_code(actor) != 0) {
      ++system->pc;
    }
    return;
  }

  system->lists->begin_order_step(actor, system->logic->player_is_flagged(actor), input, context);
}

}  // namespace tovrane::battle
