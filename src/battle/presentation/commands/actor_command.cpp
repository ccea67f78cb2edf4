// The actor command protocol: start, frame, end, the movement token and the join predicates.
#include "battle/presentation/commands/actor_command.h"

#include <algorithm>
#include <cstring>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/draw_node.h"
#include "core/node/render_node.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::Interface {

// The unit is looked up at the moment of running, and the shared pointer keeps the actor alive
// until the action has returned, even if the action removes it from the facade.
void actor_callback_t::run() {
  if (const std::shared_ptr<actor_t> found = owner->find_actor(unit)) invoke(*found);
}

void actor_callback_t::invoke(actor_t& actor) {
  if (action_fn) action_fn(actor);
}

std::shared_ptr<actor_callback_t> make_actor_callback(implement_t& owner, const gameid::UNIT_ID unit,
                                                      actor_callback_t::action_t action) {
  return std::make_shared<actor_callback_t>(owner, unit, std::move(action));
}

namespace {

// Lists `node` with the model holder of the actor's puppet, so that it advances right after the
// model and follows it when the model is replaced; false when the actor has no model holder.
bool attach_to_model(actor_t& actor, const std::shared_ptr<advancer::node_t>& node) {
  // All preconditions are tested before anything is changed, so a false return leaves the puppet
  // as it was and the caller can list the node elsewhere.
  if (!actor.puppet || actor.puppet->get() == nullptr) return false;
  puppet::implement_t& puppet = *actor.puppet->get();
  puppet::holder_t* const holder = puppet.holder();
  if (holder == nullptr || puppet.core() == nullptr) return false;
  // The attached list is made at the first use and told which advance list it belongs to; later
  // commands on the same holder share it.
  if (!holder->attached_nodes) {
    holder->attached_nodes = std::make_unique<puppet::attached_nodes_t>();
    holder->attached_nodes->owner = puppet.core()->advance_list_ptr();
  }
  holder->attached_nodes->nodes.push_back(node);
  return true;
}

}  // namespace

// Finds the actor first and joins the lists only if there is one, so a command for a missing unit
// finishes without having been listed. The actor is recorded before `on_actor_start`, so that hook
// can rely on it.
void sustained_actor_command_t::on_start() {
  const std::shared_ptr<actor_t> found = owner->find_actor(unit);
  if (!found) {
    actor.reset();
    lock_and_finish();
    return;
  }
  const std::shared_ptr<driver::node_t> self = shared_from_this();
  if (auto node = std::dynamic_pointer_cast<advancer::node_t>(self)) {
    // The node goes to one place only: to the model when `take_along` is set and attaching works,
    // otherwise to the core's list. Attaching takes it by const reference, so it is still valid
    // for the move in the fallback.
    if (!(take_along && attach_to_model(*found, node))) owner->core->advance_list().add(std::move(node));
  }
  if (auto node = std::dynamic_pointer_cast<draw::node_t>(self)) owner->core->draw_list().add(std::move(node));
  if (auto node = std::dynamic_pointer_cast<render::node_t>(self)) {
    owner->scene3d->part().render_nodes().add(std::move(node));
  }
  actor = found;
  started_actor_ = found.get();
  on_actor_start(*found);
}

// The hook is given null when the actor is already gone, so overrides of `on_actor_end` must cope
// with that.
void sustained_actor_command_t::on_finish() {
  const std::shared_ptr<actor_t> found = current_actor();
  on_actor_end(found.get());
}

void sustained_actor_command_t::on_actor_start(actor_t& /*actor*/) {}
void sustained_actor_command_t::on_actor_end(actor_t* /*actor*/) {}
// By default a command is done after its first running step; a lasting command overrides this and
// returns false until it is through.
bool sustained_actor_command_t::step(actor_t& /*actor*/, double /*seconds*/) { return true; }

// Once started, the command stays with the actor it began on: if another actor takes over the same
// unit, this still gives the first one, or null. Before the start it goes by the unit.
std::shared_ptr<actor_t> sustained_actor_command_t::current_actor() const {
  return started() ? actor.lock() : owner->find_actor(unit);
}

void sustained_actor_command_t::advance_actor(const advancer::state_t& state) {
  if (!state.running || finished()) return;
  // Declared outside the branch so that an actor looked up here stays alive through `step`. For a
  // started command no strong reference is taken.
  std::shared_ptr<actor_t> looked_up;
  actor_t* found = nullptr;
  if (!started()) {
    looked_up = owner->find_actor(unit);
    found = looked_up.get();
  } else if (!actor.expired()) {
    // The raw pointer may be used only after the weak reference has been found unexpired, as here;
    // by itself it says nothing about the actor's life.
    found = started_actor_;
  }
  // A missing actor ends the command without a call to `step`.
  if (found == nullptr || step(*found, state.delta)) lock_and_finish();
}

// Each start makes a fresh token and adds it at the end of the actor's list, after dropping
// expired entries from the back. Dead entries in front of a live one remain, so live A, dead B
// becomes A and the new token.
void sustained_move_actor_command_t::on_actor_start(actor_t& actor) {
  token = std::make_shared<int>(0);
  auto& tokens = actor.mover_tokens;
  while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
  tokens.emplace_back(token);
}

// Letting the token go expires its entry in the actor's list, which needs no access to the actor
// and so also works when the actor is gone.
void sustained_move_actor_command_t::on_actor_end(actor_t* /*actor*/) { token.reset(); }

namespace {

// The list must be in ascending order; on an unsorted one the binary search can miss a unit that
// is there.
bool holds(const std::vector<gameid::UNIT_ID>& sorted, const gameid::UNIT_ID unit) {
  return std::binary_search(sorted.begin(), sorted.end(), unit);
}

}  // namespace

// The order of the tests matters: a finished node never matches, and an `odd_t` node that is still
// unfinished matches whatever the unit. Only then are the node's own units compared.
bool is_actor_t::operator()(const driver::node_t& node) const {
  if (node.finished()) return false;
  if (dynamic_cast<const odd_t*>(&node) != nullptr) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) return one->unit == unit;
  // Relies on the node's unit list being sorted.
  if (const auto* several = dynamic_cast<const has_actors_t*>(&node)) return holds(several->units, unit);
  return false;
}

is_actors_t::is_actors_t(std::vector<gameid::UNIT_ID> list) : units(std::move(list)) {
  std::sort(units.begin(), units.end());
}

// Gathers ids from two single units and from an array of larger records, where each record begins
// with its id. With a stride of 16 the ids are read at bytes 0, 16, 32 and so on.
is_actors_t::is_actors_t(const gameid::UNIT_ID first, const gameid::UNIT_ID second, const void* array,
                         const std::size_t count, const std::size_t stride) {
  units.reserve(count + 2);
  // Only these two are skipped when they are `UNIT_NONE`; ids from the array are taken as they
  // stand.
  if (first != gameid::UNIT_NONE) units.push_back(first);
  if (second != gameid::UNIT_NONE) units.push_back(second);
  const auto* bytes = static_cast<const unsigned char*>(array);
  // A null array counts as empty, whatever `count` says.
  for (std::size_t i = 0; bytes != nullptr && i < count; ++i) {
    gameid::UNIT_ID unit{};
    // Copied bytewise because a record at an arbitrary stride need not be aligned for an id.
    std::memcpy(&unit, bytes + i * stride, sizeof unit);
    units.push_back(unit);
  }
  std::sort(units.begin(), units.end());
}

bool is_actors_t::operator()(const driver::node_t& node) const {
  if (node.finished()) return false;
  if (dynamic_cast<const odd_t*>(&node) != nullptr) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) return holds(units, one->unit);
  if (const auto* several = dynamic_cast<const has_actors_t*>(&node)) {
    // One shared unit is enough: a node for units 4 and 7 matches a set of 1 and 4. The search
    // runs in this predicate's own list, which its constructors sort, so the node's order does not
    // matter here.
    return std::any_of(several->units.begin(), several->units.end(),
                       [this](const gameid::UNIT_ID unit) { return holds(units, unit); });
  }
  return false;
}

// The joins after the running commands of some units.
std::shared_ptr<driver::node_t> interface_t::after_actor(const gameid::UNIT_ID unit) const {
  return pre_root()->join_tails_if(is_actor_t(unit));
}

std::shared_ptr<driver::node_t> interface_t::after_actor2(const gameid::UNIT_ID unit) const {
  // The same join as `after_actor`, but over the nodes under `root()` instead of `pre_root()`.
  return root()->join_tails_if(is_actor_t(unit));
}

std::shared_ptr<driver::node_t> interface_t::after_actors(const gameid::UNIT_ID first,
                                                          const gameid::UNIT_ID second) const {
  return pre_root()->join_tails_if(is_actors_t(first, second));
}

std::shared_ptr<driver::node_t> interface_t::after_actors2(const gameid::UNIT_ID first,
                                                           const gameid::UNIT_ID second) const {
  return root()->join_tails_if(is_actors_t(first, second));
}

std::shared_ptr<driver::node_t> interface_t::after_actor_list(const std::vector<gameid::UNIT_ID>& units) const {
  // The predicate sorts a copy, so the caller's list keeps its order.
  return pre_root()->join_tails_if(is_actors_t(units));
}

}  // namespace tovrane::Interface
