// The story's save point (`_save`) and the movie commands, which play nothing.
#pragma once

#include <string>

namespace tovrane::script {

inline constexpr std::size_t kSaveTitleUnits = 63;

// Marks a save point: refused while running ahead and, with two warning lines, from a called
// script; otherwise the title loses a leading "*" and is cut to 63 units, the recorded
// decisions and the page count start again, and the save image is built while saving is on.
void mark_save_point(const std::u16string& title, const std::string& label, bool write);

// `_playmovie`: removes the face picture and every scene object; plays nothing, answers false.
bool play_movie(const std::string& name);

}  // namespace tovrane::script
