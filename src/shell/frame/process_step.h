// The frame's process step: the system menu (and, on its word, the process below it) or else
// the live top process advances; whenever the top's name changed meanwhile, the step repeats
// with no time, without limit, so a new screen is advanced before anything is drawn.
#pragma once

#include <string>

namespace tovrane::shell {

inline constexpr char kSystemMenuProcess[] = "SystemMenu";

// top_name: the top's name when the frame began; it ends as the top's name now.
void RunProcessStep(double seconds, std::string& top_name);

}  // namespace tovrane::shell
