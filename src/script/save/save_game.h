// Saving a game: the two process-wide save images (the regular one for slots 0 to 109, the
// interrupt one for slot 110), building an image from the running game, writing it into a slot
// with its save point, and the rotation of the automatic slots 100 to 109. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "script/save/save_image.h"

namespace tovrane::script {

// Results of saving and loading.
enum SaveResult : int {
  kSaveOk = 0,
  kSaveUnreadable = 1,
  kSaveWriteFailed = 2,
  kSaveStateFailed = 3,
  kSaveBadId = 4,
  kSaveSlotInUse = 5,
};

inline constexpr int kRegularImage = 0;
inline constexpr int kInterruptImage = 1;
inline constexpr const char* kSaveProduct = "zerin_1";
// Bytes the script name may take in the header, without its NUL.
inline constexpr std::size_t kSaveScriptBytes = 31;

// The image of a kind (0 regular, 1 interrupt) and the image a slot uses.
save_image_t& global_save_image(int kind);
save_image_t& slot_save_image(int slot);

// Builds the image of `kind` from the running game. With a title (none: keep the header and the
// 'SCR ' section captured at the last full build) the header is filled anew; a title starting
// with "*" keeps the image's title; the label is `label` when not empty, else the top script's.
// Returns 3 when the game state cannot be written, 0 when not asked to write, else the result
// of SaveGameData for the next automatic slot (regular image) or slot 110 (interrupt image).
int build_save_image(const std::u16string* title, const std::string* label, bool write, bool overwrite, int kind);

// Writes the slot's image (save id 40400 + slot) with the scene's save point. 4 for another id,
// 5 for a used manual slot without `overwrite`, 2 when the file cannot be written (the slot's
// record and the global game data file stay as they were), else 0. An automatic save is also
// copied to the global game data file.
int SaveGameData(UINT id, bool overwrite);

// The automatic rotation: the current automatic slot (-1 until determined), the slot loaded last
// (-2 at start) and the time of that load (seconds of a high-resolution clock of its own).
struct AutoSlotState {
  std::int32_t current = -1;
  std::int32_t last_loaded = -2;
  double last_load_time = 0.0;
};
AutoSlotState& auto_slot_state();
// The slot the next automatic save goes to: the current one again within a second of loading
// it, else the next in the rotation 100 ... 109, 100.
int choose_auto_slot();
// Determines the current automatic slot from the slot table: the newest used one (109 when
// none is used, so the next save goes to 100).
void find_current_auto_slot();
// A load remembers its slot and time for the rotation.
void remember_loaded_slot(int slot);

namespace test {
// Both images empty again and the rotation as at start; its clock starts again at its next read.
void ResetSaveState();
}  // namespace test

}  // namespace tovrane::script
