// Loading a saved game from a slot: the file is read and proven whole before anything of the
// running game is touched; then either the whole game is restored (the story reset, the
// variables, the game state, the script entered at the saved label, the save point) or only the
// data (variables and game state, the script stack left alone). Main thread only.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/kernel/types.h"
#include "script/save/save_image.h"
#include "script/variables/script_variables.h"

namespace tovrane::script {

inline constexpr int kFullLoad = 0;

// The file's format word when it reads as a save and its first two words are not 0, else 0.
// The log is silent meanwhile.
UINT probe_save_file(const WCHAR* path);

// What a load would restore, proven without changing anything: an empty data block (nothing but
// the memory variables), or an 'SCR ' section that parses within the block followed by a
// readable game-state tree. Answers the section's length, or none for a refused image (with
// `what` naming the failure); the section's variables are left in `variables` when given.
std::optional<std::size_t> prove_save_image(const save_image_t& image, const char** what = nullptr,
                                            script_variable_store* variables = nullptr);

// Loads the slot of load id 40200 + slot, from the alternative save folder when asked; mode 0
// restores the whole game, any other mode only the data. 0 loaded; 1 the file is unreadable or
// refused (the running game unchanged); 3 the data failed after the reset; 4 not a load id.
int LoadGameData(UINT id, bool alternative, int mode);

// The data path of a load on an image already proven (`script_length` from the proof): the
// variables (taken from `variables` when the proof kept them, else read again), the load markers,
// the game state and the memory variables. 0 or 3.
int restore_save_data(const save_image_t& image, std::size_t script_length, bool full,
                      script_variable_store* variables = nullptr);

}  // namespace tovrane::script
