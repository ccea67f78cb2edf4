// The exit question: asking the player whether to leave the floor, and leaving it.
#include <memory>

#include "battle/system/system.h"
#include "battle/bridge/log_batch.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "core/sound/sound_effect.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {

namespace {

// Compared with field 20 of the object's record. These two values lead to the query followed by a
// log window; any other value gets the plain exit question.
enum : std::int32_t { kTellBehaviour = 3, kSkillThenTell = 4 };
constexpr std::uint32_t kExitSkillVariable = 22;  // 1 while a skill-and-exit object asks
constexpr std::int32_t kLeavingAnimation = 11;
constexpr std::int32_t kExitResult = 4;
constexpr std::int32_t kMissingBodyText = 1;  // system text
constexpr std::int32_t kTellTitleText = 0x1d;
constexpr std::int32_t kTellBodyText = 0x1e;

// The question and log texts of an exit number.
struct exit_texts_t {
  // The defaults serve every exit number that exit_texts does not list.
  std::int32_t title = 0x15;
  std::int32_t body = 0x16;
  std::int32_t log = 0x8b;
};

// The listed numbers have the top bit set, so they are negative as stored: -2147483645 becomes
// 0x80000003 after the cast and matches the first case.
exit_texts_t exit_texts(const std::int32_t exit_number) {
  switch (static_cast<std::uint32_t>(exit_number)) {
    case 0x80000003u:
    case 0x80000007u:
      return {0x17, 0x18, 0x8c};
    case 0x80000008u:
      return {0x19, 0x1a, 0xab};
    default:
      return {};
  }
}

std::u16string system_text(const std::int32_t id) { return expand_bt_text_tags(id, 0).text; }

// Runs `call` with the battle while it is still the running one.
template <class Call>
std::function<void()> while_running(system_t* system, main_t* battle, Call call) {
  // The raw battle pointer is just compared, not followed, so it may outlive its battle. Once that
  // battle is gone or replaced, the lock yields null or another address and the answer is dropped.
  // The locked pointer also keeps the battle alive during the call.
  return [weak = system->main, battle, call] {
    const std::shared_ptr<main_t> live = weak.lock();
    if (live.get() == battle) call(*live);
  };
}

}  // namespace

// Returns the popup now being waited for. An empty result means either that nothing could be
// asked, or that no popup opened and the floor was left at once.
std::weak_ptr<void const> main_t::ask_lower_question(const chain_t& chain, unit::ltrap_t& trap, unit::unit_t& player,
                                                     log_batch_t& batch) {
  if (trap.info == nullptr || system->presentation == nullptr) return {};
  presentation_services_t& presentation = *system->presentation;
  const std::int32_t behaviour = trap.info->field<std::int32_t>(20);
  // Written for every question, so a 1 from an earlier object is reset to 0 when another kind
  // asks.
  data::set_ivalue(kExitSkillVariable, behaviour == kSkillThenTell ? 1 : 0);
  const std::int32_t exit_number = trap.no;

  std::weak_ptr<void const> popup;
  // Kept outside the branches because the fallback below runs it when no popup opens. The plain
  // question leaves without an animation, hence no actor.
  leave_floor_t leave{this, exit_number, false, 0};
  if (behaviour != kTellBehaviour && behaviour != kSkillThenTell) {
    const exit_texts_t texts = exit_texts(exit_number);
    const std::u16string title(bt_text_wide(find_bt_text(0, texts.title)).c_str());
    const bt_text_entry_t* const body_entry = find_bt_text(0, texts.body);
    const std::u16string body = body_entry != nullptr ? std::u16string(bt_text_wide(body_entry).c_str())
                                                      : system_text(kMissingBodyText);
    // The answer comes after this call has returned, so the callback captures the exit number by
    // value and takes a fresh root chain instead of keeping the caller's chain or the object.
    popup = presentation.show_query(title, body, while_running(system, this, [exit_number](main_t& battle) {
                                      leave_floor_t{&battle, exit_number, false, 0}(
                                          battle.system->presentation->root_chain());
                                    }));
    if (!popup.expired()) batch.add_named_lines(texts.log, trap);
  } else {
    leave = {this, exit_number, true, player.id};
    bt_message_t title = expand_bt_text_tags(kTellTitleText, 0);
    unit::append_lower_name(title, trap);
    const std::int32_t actor = player.id;
    // The first callback leaves the floor if the same battle still runs. The second plays the
    // leaving animation and runs once for the query and once for the log window, each time tied to
    // the popup it is given.
    popup = ask_with_log(chain, title.text, system_text(kTellBodyText),
                         [weak = system->main, leave](const chain_t& on) {
                           if (weak.lock().get() == leave.battle) leave(on);
                         },
                         [&presentation, actor](const chain_t& on, const std::weak_ptr<void const>& shown) {
                           presentation.push(on, presentation.animate_and_watch(actor, kLeavingAnimation, shown));
                         });
  }
  // Without a popup no answer can arrive, so the exit is taken immediately on the caller's chain.
  if (popup.expired()) {
    leave(chain);
    return {};
  }
  wait_for_popup(popup, true);
  return popup;
}

// Asks in two stages: the query first, then, from its callback, a log window that receives the
// continuation. The presenter may be empty. The caller has to wait for the returned query itself,
// as ask_lower_question does; the log window is waited for here, because the caller has long
// returned by then.
std::weak_ptr<void const> main_t::ask_with_log(const chain_t& chain, const std::u16string& title,
                                               const std::u16string& body,
                                               std::function<void(const chain_t&)> continuation,
                                               presenter_t presenter) {
  if (system->presentation == nullptr) return {};
  presentation_services_t& presentation = *system->presentation;
  const std::weak_ptr<void const> query =
      presentation.show_query(title, body, while_running(system, this, [continuation, presenter](main_t& battle) {
        presentation_services_t& shown = *battle.system->presentation;
        const std::weak_ptr<void const> window = shown.open_log_window(continuation);
        if (window.expired()) return;
        // The caller's chain belongs to the earlier step, so the second presentation joins after
        // the current tails.
        if (presenter) presenter(shown.join_after_tails(), window);
        battle.wait_for_popup(window, true);
      }));
  if (!query.expired()) {
    PlaySoundEffect(u"se001");
    if (system->lists != nullptr) system->lists->add_waiting(query);
    if (presenter) presenter(chain, query);
  }
  return query;
}

// Records the exit as the battle's result and ends the battle, with the leaving animation first
// when it is requested and there is an actor and a presentation.
void main_t::leave_floor_t::operator()(const chain_t& chain) const {
  system_t& system = *battle->system;
  if (animate && actor != 0 && system.presentation != nullptr) {
    presentation_services_t& presentation = *system.presentation;
    // The number inside is not read here; the token serves as an identity shared by the animation,
    // its release and the waiting list.
    const auto token = std::make_shared<int>(0);
    presentation.push(chain, presentation.animate_and_watch(actor, kLeavingAnimation, token));
    // Pushed after the animation on the same chain; swapping the two would put the release ahead
    // of the movement it belongs to.
    presentation.push(chain, presentation.release_at(token));
    system.prune_presentation_waits();
    system.waiting_tokens.push_back(token);
  }
  data::latest_result_t& result = data::lazy_change(data::game_tables().latest_result);
  // -1 means no result yet. A result already set is kept, so a second leave cannot overwrite the
  // first exit number, though the battle is still ended below.
  if (result.result == -1) {
    result.result = kExitResult;
    result.value = exit_number;
  }
  if (system.lists != nullptr) system.lists->end_battle();
}

}  // namespace tovrane::battle
