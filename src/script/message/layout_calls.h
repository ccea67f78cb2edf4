// The call the backlog makes up into the message layout (`layout/`), which sits above the
// windows' records it reads. A plain function defined by the layout
// (layout/message_layout.cpp), so a missing one fails the link. Main thread only.
#pragma once

#include <cstdint>

#include "script/state/timed_text.h"

class D3DFont;

namespace tovrane::script {

// Lays out and draws (or queues) `text` from (x, y); a line break or a wrapped line moves y by
// `line_advance`. Null font: the current message window's font. Typing stays on only while the
// per-character delay is above 0. lines starts at 1, segments at 0; false only when the
// segmentation fails (what was laid out before stays).
bool layout_message_text(std::int32_t x, std::int32_t y, std::int32_t line_advance, const char16_t* text,
                         std::uint32_t colour, MessageLineRoutine routine, D3DFont* font, bool typing,
                         std::int32_t* lines, std::int32_t* segments);

}  // namespace tovrane::script
