// The message window's typing state.
#include "script/state/message_typing.h"

namespace tovrane::script {

// A timed text is pending while its `due` is zero or more; finishing sets those to zero and leaves
// negative ones alone, so they stay not pending.
MessageTyping& message_typing_state() {
  static MessageTyping typing;
  return typing;
}

bool message_typing() {
  for (const TimedText& item : message_typing_state().timed_texts)
    if (item.due >= 0.0) return true;
  return false;
}

void message_finish_typing() {
  for (TimedText& item : message_typing_state().timed_texts)
    if (item.due >= 0.0) item.due = 0.0;
}

}  // namespace tovrane::script
