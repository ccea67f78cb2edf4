// `_name`, `_GetMsgLength` and `_Message`.
#include "script/scene/message_text_commands.h"

#include <algorithm>
#include <cstdint>

#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/scene/message_words.h"
#include "script/scene/scene_hooks.h"
#include "script/scene/scene_state.h"
#include "script/scene/text_target.h"
#include "tlib/rounding.h"

namespace tovrane::script {

namespace {

// The integer at the start of the text as the C library reads it (blanks, a sign, digits), 0
// when there is none; clamped to 32 bits.
long LeadingInteger(const std::u16string& text, const std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  // At most one sign is skipped; after a second one no digit follows, and the result is 0.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  long long value = 0;
  // Capping after each digit keeps the next multiplication far inside 64 bits. The cap is one
  // above the largest 32-bit value, so that its negative is exactly the smallest: "-99999999999"
  // gives -2147483648, and without the sign the final clamp gives 2147483647.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<long long>(value * 10 + (text[i] - u'0'), 0x80000000LL);
  if (negative) value = -value;
  return static_cast<long>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// "#12" takes global word 12 and a bare "#" word 0; a leading "*" empties the name whatever
// follows it. Other text, the empty one included, is stored as it stands.
void message_set_name(const std::u16string& name) {
  MessageWindow& w = current_message_window();
  if (!name.empty() && name[0] == u'#') w.speaker_name = GetGlobalWord(LeadingInteger(name, 1));
  else if (!name.empty() && name[0] == u'*') w.speaker_name.clear();
  else w.speaker_name = name;
  end_window_page(w);
  clear_text_target(w);
  set_face(std::u16string());
}

// Global words are expanded first, so the length counts the inserted text and not its marker.
std::int32_t message_length_of(const std::u16string& text, const bool graphemes) {
  const std::u16string expanded = expand_global_words(text.c_str());
  return message_length(-1, expanded.c_str(), graphemes ? 2 : 1);
}

void message_show_centred(const std::u16string& text, const double fraction, const bool flag) {
  request_save_snapshot();
  const RECT visual = message_metrics().scene;
  // The fraction runs from the top edge of the scene area to its bottom: with top 60, bottom 780
  // and 0.5, y is 420. It is not clamped, so values outside 0 to 1 land outside the area.
  const double y = static_cast<double>(visual.top) + static_cast<double>(visual.bottom - visual.top) * fraction;
  show_centred_message(expand_global_words(text.c_str()), truncate_to_int32(y), flag);
}

void request_save_snapshot() { request_page_snapshot(); }

// Only records the message in the scene state; there is one slot, so a second call replaces the
// first.
void show_centred_message(const std::u16string& text, const std::int32_t y, const bool flag) {
  StorySceneState::CentredMessage& m = scene_state().centred_message;
  m.shown = true;
  m.text = text;
  m.y = y;
  m.flag = flag ? 1 : 0;
}

void clear_centred_message() { scene_state().centred_message = {}; }

}  // namespace tovrane::script
