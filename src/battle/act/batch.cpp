// The batch of one list of act orders: sequencing of moves and actions, gates, the held token,
// the camera regard, and what its end appends.
#include "battle/act/batch.h"

#include <limits>
#include <utility>

#include "battle/act/views.h"
#include "battle/logic/records/act_orders.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The pause between a move and the action right after it.
constexpr double pause_after_move = 0.25;

// The units an action waits for: its own, the previous step's and every subject's.
std::vector<gameid::UNIT_ID> action_units(const gameid::UNIT_ID unit, const gameid::UNIT_ID previous,
                                          const std::vector<subject_t>& subjects) {
  std::vector<gameid::UNIT_ID> ids;
  ids.reserve(subjects.size() + 2);
  // Only the first two ids are checked for UNIT_NONE; subjects go in as they are, and a unit that
  // is both user and subject appears twice.
  if (unit != gameid::UNIT_NONE) ids.push_back(unit);
  if (previous != gameid::UNIT_NONE) ids.push_back(previous);
  for (const subject_t& subject : subjects) ids.push_back(subject.unit);
  return ids;
}

}  // namespace

// The batch keeps a plain pointer, and its destructor still pushes through it, so the interface
// must outlive the batch.
act_batch_t::act_batch_t(Interface::interface_t& iface) : iface(&iface) {}

// Whatever the orders left open is closed here, behind the joined tails of the pre-root: first an
// open regard, then a held token.
act_batch_t::~act_batch_t() {
  if (regard_open) end_regard(*iface->pre_root()->join_tails());
  if (token) release_token(*iface->pre_root()->join_tails());
}

// Replaces the remembered step with this one and returns what the new step must know about the
// old. For move A, move B, action C, B gets no previous unit, while C gets B; an action after an
// action also gets the previous unit.
act_batch_t::step_note_t act_batch_t::note_step(const std::int32_t kind, const gameid::UNIT_ID unit,
                                                 const std::int32_t key) {
  step_note_t note;
  // Must be read before the insert below, or each move would count as a repeat.
  note.already_moved = kind == 1 && movers.contains(unit);
  // Consecutive moves do not wait for each other.
  note.previous = seq_kind == kind && kind != 2 ? gameid::UNIT_NONE : seq_unit;
  seq_unit = unit;
  seq_kind = kind;
  seq_key = key;
  seq_node.reset();
  if (kind == 1)
    movers.insert(unit);
  else
    movers.clear();
  return note;
}

node_ptr_t act_batch_t::begin_move(const gameid::UNIT_ID unit) {
  prev_step = 1;
  const step_note_t note = note_step(1, unit, 0);
  const Interface::is_actors_t waited_for(unit, note.previous);
  // A unit's first move since the last action waits, through a watch, on a join taken from the
  // root. A repeated move, or one with a mirror unit set, joins the pre-root's tails directly and
  // clears the mirror.
  if (!note.already_moved && mirror_unit == gameid::UNIT_NONE) {
    const node_ptr_t join = iface->root()->join_tails_if(waited_for);
    return record(iface->pre_root()->push(iface->wait_watch(join)), unit, false, false);
  }
  mirror_unit = gameid::UNIT_NONE;
  return record(iface->pre_root()->join_tails_if(waited_for), unit, false, false);
}

node_ptr_t act_batch_t::begin_action(const gameid::UNIT_ID unit, const std::vector<subject_t>& subjects,
                                     const std::int32_t key, const bool own_only) {
  const std::int32_t remembered = prev_step;
  prev_step = 2;
  node_ptr_t start;
  // The lock has to come before note_step, which resets seq_node. If the node has expired, start
  // stays null and the action waits like a new one.
  if (key != 0 && key == seq_key && seq_kind == 2) start = seq_node.lock();  // continues the last action
  const bool continuing = start != nullptr;
  const step_note_t note = note_step(2, unit, key);
  if (!continuing) {
    if (own_only) {
      start = iface->after_actor2(unit);
    } else {
      const Interface::is_actors_t waited_for(action_units(unit, note.previous, subjects));
      if (mirror_unit != gameid::UNIT_NONE) {
        start = iface->pre_root()->join_tails_if(waited_for);
      } else {
        const node_ptr_t join = iface->root()->join_tails_if(waited_for);
        start = iface->pre_root()->push(iface->wait_watch(join));
      }
    }
  }
  if (remembered == 1) start = start->push(iface->wait_time(pause_after_move));
  mirror_unit = gameid::UNIT_NONE;
  seq_node = start;
  // A continuing action skips the gate in record.
  return record(std::move(start), unit, continuing, own_only);
}

node_ptr_t act_batch_t::record(node_ptr_t node, const gameid::UNIT_ID unit, const bool continuing,
                               const bool own_only) {
  if (!continuing) {
    // An own-only step prefers gate_own and falls back to the common gate when that is null.
    const node_ptr_t& held_by = own_only && gate_own ? gate_own : gate;
    if (held_by) {
      // The node goes on once both it and the gate are done.
      node->push(held_by);
      node = held_by->push(driver::make_shared_stopper(node));
    }
  }
  last[unit] = node;
  return node;
}

// Any token already held is released first, so an empty maker serves just to release. The token's
// value is never read; its lifetime is the signal.
void act_batch_t::hold_for_actor(driver::has_push_t& node, const gameid::UNIT_ID unit, actor_maker_t maker) {
  release_token(node);
  if (!maker) return;
  if (!token) token = std::make_shared<int>(0);
  Interface::implement_t& owner = *iface->impl;
  // The callback captures a weak reference, since a strong one would itself keep the token from
  // expiring.
  std::weak_ptr<const void> watched = token;
  node.push(Interface::make_actor_callback(
      owner, unit, [&owner, watched = std::move(watched), maker = std::move(maker)](Interface::actor_t& actor) {
        std::shared_ptr<const void> object = maker(actor);
        if (!object) return;
        owner.root->push(std::make_shared<Interface::wait_watch_t>(owner, watched))
            ->push(Interface::release_at(owner, std::move(object)));
      }));
  holding = true;
}

bool act_batch_t::release_token(driver::has_push_t& node) {
  if (!token) return false;
  node.push(Interface::release_at(*iface->impl, std::move(token)));
  token.reset();
  return true;
}

// The flag drops before the push, so a second call does nothing and returns false. The camera's
// start uses the result to decide whether to pause.
bool act_batch_t::end_regard(driver::has_push_t& node) {
  if (!regard_open) return false;
  regard_open = false;
  const horizontal_t<int> cell{regard_area.left, regard_area.top};
  node.push(Interface::end_regard(*iface->impl))
      ->push(iface->camera(regard_unit, cell, std::numeric_limits<float>::quiet_NaN()));
  return true;
}

namespace {
test::played_orders_sink_t& played_orders_sink() {
  static test::played_orders_sink_t sink;
  return sink;
}
}  // namespace

void play_orders(Interface::interface_t& iface, const std::vector<std::shared_ptr<order_t>>& orders) {
  if (played_orders_sink()) played_orders_sink()(orders);
  // The batch is local, so its destructor appends the closing steps once the last order has run.
  act_batch_t batch(iface);
  for (const std::shared_ptr<order_t>& order : orders)
    if (order) order->run(batch);
}

void play_orders(Interface::interface_t& iface, const logic::act_orders_t& orders) {
  play_orders(iface, orders.entries);
}

namespace test {
void set_played_orders_sink(played_orders_sink_t sink) { played_orders_sink() = std::move(sink); }
}  // namespace test

}  // namespace tovrane::battle::act
