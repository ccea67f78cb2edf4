// Which earlier games' saves a new game takes over: the current import source (the game folder
// whose saves the save-source folder shows), the queue of sources the scripts chose, and which
// game a source folder belongs to. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace tovrane::script {

// What a queued source contributes.
inline constexpr std::int32_t kImportDiscard = 1 << 30;   // first forget everything collected
inline constexpr std::int32_t kImportEventItems = 1 << 0; // the kind-7 items of the event category
inline constexpr std::int32_t kImportProgress = 1 << 2;   // the other items, valet builds, expansions

// One save to take over: the game folder under the maker folder, the name shown for it, its
// save slot (0-110) and what it contributes.
struct import_source_t {
  std::u16string folder;
  std::u16string title;
  std::int32_t slot = 0;
  std::int32_t flags = 0;
  bool operator==(const import_source_t&) const = default;
};

struct import_state_t {
  std::u16string folder;  // the current source
  std::u16string title;
  std::deque<import_source_t> queue;
};
import_state_t& import_state();

// The game a folder belongs to: its flag and number, {0, 0} when the folder names none.
struct import_game_t {
  std::uint16_t flag = 0;
  std::uint16_t number = 0;
  // The key that the race-number table knows the game's units by: flag + number x 65536.
  std::uint32_t key() const { return flag + (static_cast<std::uint32_t>(number) << 16); }
  bool operator==(const import_game_t&) const = default;
};
import_game_t identify_import_folder(std::u16string_view folder);
// The game of the current source.
import_game_t identify_import_source();

// The load id of a source's save slot: 40200 + slot for slots 0-110, else 0 (no slot).
UINT import_slot_key(std::int32_t slot);

// `_SetImportSource`: the current source becomes {folder, title}; with an empty folder or a slot
// of 0 or more, the queued source of the same flags is dropped (empty folder) or replaced, and
// without one a slot of 0 or more is queued. Then the save-source folder shows the current
// source's saves.
void set_import_source(const std::u16string& folder, const std::u16string& title, std::int32_t slot,
                       std::int32_t flags);
// The current source's folder relative to the user's documents ("" when it holds no save).
std::u16string import_save_folder();
// `_IsAvailableImport`: whether the current source holds a save.
bool is_available_import();
// `_ResetImportData`: empties the queue.
void reset_import_data();

namespace test {
// No current source, an empty queue and an empty import buffer.
void ResetImportState();
}  // namespace test

}  // namespace tovrane::script
