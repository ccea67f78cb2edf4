// The message font record: the font of the story engine's message text, filled at start-up and
// by the message options page from "MessageFont". Main thread only.
#pragma once

#include "tlib/fonts/font_description.h"

namespace tovrane {

// kind (FontDescription::flags): 0, 3 or 4 as the stored font was found.
FontDescription& MessageFontRecord();
// The story engine re-applies the message font when told; installed by the story engine.
void SetMessageFontListener(void (*listener)());
void NotifyMessageFontChanged();

}  // namespace tovrane
