// The playback context of one list of act orders (`act_batch_t`) and the call that plays a list.
// The batch remembers each unit's last node, the gates actions leave for later orders, how moves
// and actions follow one another, the camera regard to undo and the keep-alive token; when it
// ends it appends the regard's end and the token's release after every running actor command.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/gameid.h"
#include "battle/stratum/grid_types.h"
#include "core/driver/driver_node.h"

namespace tovrane::Interface {
class actor_t;
}

namespace tovrane::battle::logic {
struct act_orders_t;
}

namespace tovrane::battle::act {

class subject_t;

using node_ptr_t = std::shared_ptr<driver::node_t>;

// Makes, from a unit's actor, an object that lives until the batch's token is released.
using actor_maker_t = std::function<std::shared_ptr<const void>(Interface::actor_t&)>;

class act_batch_t : public tovrane::noncopyable {
 public:
  explicit act_batch_t(Interface::interface_t& iface);
  ~act_batch_t();

  // What `note_step` answers: the unit to wait for and whether this unit has moved already.
  struct step_note_t {
    gameid::UNIT_ID previous = gameid::UNIT_NONE;
    bool already_moved = false;
  };
  // Records a step of `kind` (1 a move, 2 an action) of `unit`.
  step_note_t note_step(std::int32_t kind, gameid::UNIT_ID unit, std::int32_t key);
  // Where a move (or still) of `unit` starts; where an action starts. Both pass through `record`.
  node_ptr_t begin_move(gameid::UNIT_ID unit);
  node_ptr_t begin_action(gameid::UNIT_ID unit, const std::vector<subject_t>& subjects, std::int32_t key,
                          bool own_only);
  // Holds `node` behind the gate in force (unless continuing) and makes it the unit's last node.
  node_ptr_t record(node_ptr_t node, gameid::UNIT_ID unit, bool continuing, bool own_only);
  // Releases the token after `node`, then has `maker` make an object from the unit's actor when
  // the chain reaches it, kept until the (new) token is released. `node` is not advanced.
  void hold_for_actor(driver::has_push_t& node, gameid::UNIT_ID unit, actor_maker_t maker);
  // Pushes the token's release after `node`; false without a token.
  bool release_token(driver::has_push_t& node);
  // Pushes the facade's end of regard and the camera back onto the regard's unit and area after
  // `node`; false when no regard is open.
  bool end_regard(driver::has_push_t& node);

  Interface::interface_t* iface;
  std::map<gameid::UNIT_ID, push_handle_t> last;  // the last node an order built for each unit
  node_ptr_t gate;      // what `on_enemy_t` releases (set by the action builder)
  node_ptr_t gate_own;  // what actions waiting only for their own unit wait for
  bool holding = false;
  gameid::UNIT_ID seq_unit = gameid::UNIT_NONE;  // the unit of the last move or action
  std::int32_t seq_kind = 0;                     // 1 after a move, 2 after an action
  std::int32_t seq_key = 0;                      // the chain key of the last action
  std::weak_ptr<driver::node_t> seq_node;        // where the last action's chain started
  gameid::UNIT_ID mirror_unit = gameid::UNIT_NONE;
  std::set<gameid::UNIT_ID> movers;  // the units moved since the last step that was no move
  std::int32_t prev_step = 0;        // 1 after a move, 2 after an action
  h_rect_t<int> regard_area{};
  gameid::UNIT_ID regard_unit = gameid::UNIT_NONE;
  bool regard_open = false;
  std::shared_ptr<void> token;  // keeps alive what actions handed over
};

// Plays a list in one batch: `run` on every order that is set, in order.
void play_orders(Interface::interface_t& iface, const std::vector<std::shared_ptr<order_t>>& orders);
void play_orders(Interface::interface_t& iface, const logic::act_orders_t& orders);

namespace test {
// Receives every list `play_orders` is given, before it plays; an empty function stops that.
using played_orders_sink_t = std::function<void(const std::vector<std::shared_ptr<order_t>>&)>;
void set_played_orders_sink(played_orders_sink_t sink);
}  // namespace test

}  // namespace tovrane::battle::act
