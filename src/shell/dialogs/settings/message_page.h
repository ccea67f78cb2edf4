// What the message page shares with its font choice: the message font's face shown on the page.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr int kMessageFontFace = 1340;
inline constexpr int kMessageFontButton = 1339;

// The font dialog over the language's message font (height 22, the record's face and weight),
// offering only upright styles; what the player confirms becomes "MessageFont" (removed when it
// is the language's own face and weight) and the message font. A failure beeps and changes
// nothing; Cancel changes nothing.
void ChooseMessageFont(HWND page);
// The face of the message font record, shown in the page's field.
void ShowMessageFontFace(HWND page);

}  // namespace tovrane::shell
