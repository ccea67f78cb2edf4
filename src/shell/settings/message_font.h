// The message font at start-up and after the message options page changes it.
#pragma once

namespace tovrane::shell {

// Fills the message font record from "MessageFont" (the language's message font when nothing
// usable is stored) and tells the story engine.
void LoadMessageFont();

}  // namespace tovrane::shell
