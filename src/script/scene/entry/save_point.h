// The story's save point (`_save`) and the movie commands, which play nothing.
#pragma once

#include <string>

namespace tovrane::script {

inline constexpr std::size_t kSaveTitleUnits = 63;

// Marks a save point: refused while running ahead and, with two warning lines, from a called
// script; otherwise the title loses a leading "*" and is cut to 63 units, the recorded
// decisions and the page count start again, the label is kept as the saved label, and the save
// image is built while saving is on.
void mark_save_point(const std::u16string& title, const std::string& label, bool write);

// `_abort_save_point`: while a load is replayed, the page count rises to the replay's target, so
// that the next page ends the replay; otherwise nothing.
void abort_save_point();

// The save point's image as `_save` builds it: the regular image with its title, its label
// (empty: none) and the automatic-save request.
void build_save_point_image(const std::u16string& title, const std::string& label, bool write);

// `_playmovie`: removes the face picture and every scene object; plays nothing, answers false.
bool play_movie(const std::string& name);

namespace test {
// Replaces the save point's image (null: the real one).
using SavePointImage = void (*)(const std::u16string& title, const std::string& label, bool write);
void SetSavePointImage(SavePointImage image);
}  // namespace test

}  // namespace tovrane::script
