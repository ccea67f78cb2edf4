// Ending an input, and waiting for the pop-ups and menus an input opened.
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "core/sound/sound_effect.h"

namespace tovrane::battle {

// The input is marked as used before the lists run their check, so the check sees it that way.
void main_t::end_input(camp::completion_t& input, const bool play_sound) {
  if (play_sound) PlaySoundEffect(u"se001");
  input.available = false;
  if (system->lists) system->lists->after_input_check();
}

// A pop-up already gone registers nothing and plays no sound.
bool main_t::wait_for_popup(const std::weak_ptr<void const>& popup, const bool play_sound) {
  if (popup.expired()) return false;
  if (system->lists) system->lists->add_waiting(popup);
  watch_list.push_back(popup);
  if (play_sound) PlaySoundEffect(u"se001");
  return true;
}

// Waits silently because end_input plays the sound, which is thus heard once. When the menu is
// gone, the input stays available and consumed_by_action is untouched.
bool main_t::wait_for_menu(camp::completion_t& input, const std::weak_ptr<void const>& menu) {
  if (!wait_for_popup(menu, false)) return false;
  end_input(input, true);
  consumed_by_action = true;
  return true;
}

void main_t::open_operation_guide(camp::completion_t& input) {
  action_flag = 0;
  if (system->presentation) wait_for_menu(input, system->presentation->open_operation_guide());
}

}  // namespace tovrane::battle
