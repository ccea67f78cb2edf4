/*
 * Keeps one message font record for the whole program and passes a change on to the single
 * listener installed, if there is one.
 */
#include "app/message_font.h"

namespace tovrane {
namespace {
void (*message_font_listener)() = nullptr;
}

FontDescription& MessageFontRecord() {
  static FontDescription record{};
  return record;
}

void SetMessageFontListener(void (*listener)()) { message_font_listener = listener; }

void NotifyMessageFontChanged() {
  if (message_font_listener) message_font_listener();
}

}  // namespace tovrane
