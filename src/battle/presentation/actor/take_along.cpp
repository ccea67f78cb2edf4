/*
 * Ties colour inversions and freeze requests on an actor's puppet to the lifetime of a key object.
 * actor_t::invert() gathers the puppet, facade and key into one push, and each push function finds
 * or makes the holder and appends an entry to it. When the puppet is replaced, the reapply
 * functions rebuild the surviving entries on the new one. is_frozen() reads the inversion entries,
 * not the freeze requests.
 */
#include "battle/presentation/actor/take_along.h"

#include <utility>
#include <vector>

#include "battle/presentation/facade/interface.h"
#include "core/node/pre_shared.h"

namespace tovrane::Interface {
namespace {

// The holder behind `ref`: trimmed when the scene still runs it, else a new one attached to the
// facade's scene; null without a scene.
template <class Holder>
std::shared_ptr<Holder> holder_for_push(std::weak_ptr<Holder>& ref, const implement_t* const facade) {
  std::shared_ptr<Holder> holder = ref.lock();
  // A holder that someone still references but the scene no longer runs would not have its expired
  // entries dropped, so it is replaced by a new one.
  if (holder && holder->is_attached()) {
    holder->purge();
    return holder;
  }
  if (facade == nullptr || facade->core == nullptr) return nullptr;
  holder = pre_shared::make<Holder>(*facade->core);
  ref = holder;
  return holder;
}

inversion_t make_inversion(puppet::puppet_t* const puppet, const bool on) {
  // `on` is kept beside the shared flag so that a reapply can make an equal flag for a new puppet.
  inversion_t value{std::make_shared<bool>(on), on};
  if (puppet != nullptr && puppet->get() != nullptr) puppet->get()->add_invert(value.inverted);
  return value;
}

// Drops the entries whose key has gone and rebuilds the others' values with `rebuild`.
template <class Holder, class Rebuild>
void reapply(const std::weak_ptr<Holder>& ref, Rebuild&& rebuild) {
  const std::shared_ptr<Holder> holder = ref.lock();
  if (!holder) return;
  // Entries can expire in the middle of the list, so all of it is searched. Doing this first
  // avoids making values on the new puppet for keys that have gone.
  std::erase_if(holder->pairs, [](const auto& entry) { return entry.first.expired(); });
  for (auto& entry : holder->pairs) entry.second = rebuild(entry.second);
}

}  // namespace

void invert_push(std::weak_ptr<actor_t::invert_color_t>& holder, const take_along_push_t& push) {
  if (push.key.expired()) return;
  const std::shared_ptr<actor_t::invert_color_t> kept = holder_for_push(holder, push.facade);
  if (kept) kept->add(push.key, make_inversion(push.puppet, push.on));
}

void stop_passive_push(std::weak_ptr<actor_t::stop_passive_t>& holder, const take_along_push_t& push) {
  if (push.key.expired()) return;
  const std::shared_ptr<actor_t::stop_passive_t> kept = holder_for_push(holder, push.facade);
  if (kept) kept->add(push.key, freeze_request_on(push.puppet));
}

void invert_reapply(const std::weak_ptr<actor_t::invert_color_t>& holder, puppet::puppet_t& fresh) {
  reapply(holder, [&fresh](const inversion_t& old) { return make_inversion(&fresh, old.on); });
}

void stop_passive_reapply(const std::weak_ptr<actor_t::stop_passive_t>& holder, puppet::puppet_t& fresh) {
  reapply(holder, [&fresh](const auto&) { return freeze_request_on(&fresh); });
}

void actor_t::invert(const std::weak_ptr<const void>& key, const bool on) {
  const take_along_push_t push{puppet.get(), facade, key, on};
  invert_push(invert_color, push);
  // Inverting also freezes the figure. A push with `on` false adds only an inversion entry and
  // leaves earlier freeze requests in force.
  if (on) stop_passive_push(stop_passive, push);
}

bool actor_t::is_frozen() const {
  const std::shared_ptr<invert_color_t> holder = invert_color.lock();
  if (!holder) return false;
  // The newest live entry decides: with a live `on` entry below an expired `off` one, the answer
  // is true.
  for (auto entry = holder->pairs.rbegin(); entry != holder->pairs.rend(); ++entry)
    if (!entry->first.expired()) return entry->second.on;
  return false;
}

}  // namespace tovrane::Interface
