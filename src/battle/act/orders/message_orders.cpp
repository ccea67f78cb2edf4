// The word, sound and effect orders: speech, a sound with voices, log lines, single effects and
// item pop-ups. All free-running.
#include <string_view>
#include <utility>

#include "battle/act/orders/orders.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "platform/kernel/strings.h"

namespace tovrane::battle::act {

// The length is handed over with the pointer, so the text does not depend on a closing zero. The
// view only borrows the bytes of `name`, while the returned string owns its own.
std::u16string sound_name_of(const u8string_t& name) {
  if (name.empty()) return {};
  return ::platform::Utf8ToUtf16(
      std::string_view(reinterpret_cast<const char*>(name.c_str()), static_cast<std::size_t>(name.length())));
}

void speak_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_speak_callback(*iface.impl, speech, {}));
  last = after;
}

void se_speak_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // The sound and the voice both hang on `after`, not on each other, so the voice does not wait
  // for the sound.
  if (!sound.empty()) after->push(Interface::make_sound_callback(*iface.impl, sound_name_of(sound), 1.0f));
  if (!voices.empty()) {
    // The command gets its own shared list, so later changes to this order's `voices` do not reach
    // it.
    auto list = std::make_shared<const std::vector<sound::voice_t>>(voices);
    after->push(iface.voice_list(std::move(list), {}));
  }
  last = after;
}

void log_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // With a `delay` of 0.5 the line waits half a second on a side branch, while `last` stays at
  // `after` and the next serial order does not wait.
  after_delay(iface, after, delay)->push(iface.log_unless(first, second, text, subject, nullptr));
  last = after;
}

void singly_od::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after_delay(iface, after, delay)->push(iface.effect(effect_id, origin, figure, target));
  last = after;
}

void pop_item_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.pop_item(item, cell, burnt ? 2 : 1));
  last = after;
}

}  // namespace tovrane::battle::act
