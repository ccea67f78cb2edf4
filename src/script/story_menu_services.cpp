// The story engine's answers to the main window's menu.
#include "script/story_menu_services.h"

#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/mode_switches.h"
#include "script/message/window_buttons.h"
#include "script/state/scene_state.h"
#include "script/scene/frame/system_flags.h"

namespace tovrane::script {

// Answers the main window's menu by passing each question on to the message code or reading the
// scene state at that moment. Nothing is kept between calls, so an answer can be out of date by
// the next one.
void StoryBacklogCommand() { log_toggle(); }

bool StorySkipModeRunning() { return skip_requested(); }

std::uint32_t StorySystemFlags() {
  std::uint32_t flags = 0;
  // The flag's number is its bit position: with only flags 0 and 3 set, the word is 1 + 8 = 9.
  for (int number = 0; number < kSystemFlagNumbers; ++number)
    if (get_system_flag(number)) flags |= 1u << number;
  return flags;
}

bool StoryLogHasMessages() { return !log_is_empty(); }

bool StoryMessageSystemBusy() { return backlog_window_exists() || scene_state().busy_count > 0; }

}  // namespace tovrane::script
