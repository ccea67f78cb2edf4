// Building save images from the running game and writing them into slots.
#include "script/save/save_game.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "data/state/tree/game_state_tree.h"
#include "platform/kernel/datetime.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/version_info.h"
#include "script/protocol/script_stack.h"
#include "script/save/file_retry.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/save/slot_thumbnail.h"
#include "script/state/scene_state.h"
#include "script/variables/script_variables.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::script {
namespace {

// Captures the running game in one of two long-lived images and writes an image to its slot file.
// A build fills the header and script section, appends the game state tree and can pass on to the
// slot write, which adds the save point block and touches thumbnails and the slot table only once
// the file is written. A build without a title reuses the header and script section left by an
// earlier one, so a titled build comes first. Loads and automatic saves share the rotation state,
// which decides the next automatic slot.
constexpr std::uint32_t kExtraBlockVersion = 1;

save_image_t& Image(const int kind) {
  static save_image_t images[2];
  return images[kind == kInterruptImage ? 1 : 0];
}

// Major and minor in the top bytes, the third component below.
std::uint32_t ProgramVersion() {
  const VS_FIXEDFILEINFO* const info = GetFileVersionInfoCached();
  if (!info) return 0;
  const std::uint32_t major = info->dwProductVersionMS >> 16 & 0xFF;
  const std::uint32_t minor = info->dwProductVersionMS & 0xFF;
  return major << 24 | minor << 16 | (info->dwProductVersionLS >> 16 & 0xFFFF);
}

// At most `limit` bytes of UTF-8, never ending inside a character.
std::string CutUtf8(std::string text, const std::size_t limit) {
  if (text.size() <= limit) return text;
  // `text[end]` is the first byte to be dropped; while it is a continuation byte the cut moves
  // back to the character's lead byte. With limit 31 and a three-byte character at bytes 30 to 32,
  // `end` goes from 31 to 30 and the whole character is left out.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

template <std::size_t N>
void PutNarrowField(std::array<char, N>& field, const std::string& text) {
  // Clearing first removes the rest of a longer earlier text, and copying at most N - 1 bytes
  // keeps the closing NUL.
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

void FillHeader(save_header_t& header, const std::u16string& title, const std::string* label) {
  // Only the header's own size; `save_file_form` puts the full file length into a copy when the
  // file is written.
  header.size = kSaveHeaderSize;
  header.format = kSaveFormat;
  header.type = kGameSaveType;
  header.version = ProgramVersion();
  PutNarrowField(header.product, kSaveProduct);
  // An empty title, like one starting with "*", leaves the title already in the image.
  if (!title.empty() && title.front() != u'*') {
    header.title.fill(0);
    std::copy_n(title.begin(), std::min(title.size(), header.title.size() - 1), header.title.begin());
  }
  const std::optional<std::u16string> script = ScriptNameAt(0);
  PutNarrowField(header.script, CutUtf8(script ? platform::Utf16ToUtf8(*script) : std::string(), kSaveScriptBytes));
  std::string chosen = label && !label->empty() ? *label : ScriptLabelAt(0).value_or(std::string());
  // A label that does not fit with its NUL is dropped whole, since a shortened one would be a
  // different label.
  if (chosen.size() >= header.label.size()) chosen.clear();
  PutNarrowField(header.label, chosen);
}

// A fresh data block holding the 'SCR ' section of the store.
void RebuildScriptSection(save_image_t& image) {
  image.data.clear();
  image.data.reserve(kSaveDataReserve);
  image.sections.clear();
  append_script_section(script_variables(), image.data);
  // The section starts at offset 0 because the block was emptied above, so its size is that of the
  // whole block.
  image.sections.push_back({0, static_cast<std::uint32_t>(image.data.size())});
}

// The scene's save point: version, value (only with the switch on and the hold word 0), the
// recorded decisions.
std::vector<std::uint8_t> SavePointBlock() {
  const StorySceneState& scene = scene_state();
  const std::int32_t value = scene.save_no_label != 0 && save_point_hold() == 0 ? scene.page_count : 0;
  // Twelve bytes of fixed words, then eight per decision: three decisions give 36 bytes.
  std::vector<std::uint8_t> block(12 + 8 * scene.link_choices.size());
  stored::PutU32(block.data(), kExtraBlockVersion);
  stored::PutU32(block.data() + 4, static_cast<std::uint32_t>(value));
  stored::PutU32(block.data() + 8, static_cast<std::uint32_t>(scene.link_choices.size()));
  std::uint8_t* record = block.data() + 12;
  for (const auto& [result, code] : scene.link_choices) {
    stored::PutU32(record, static_cast<std::uint32_t>(result));
    stored::PutU32(record + 4, static_cast<std::uint32_t>(code));
    record += 8;
  }
  return block;
}

const char* SlotKind(const int slot) {
  if (is_auto_slot(slot)) return "Auto";
  return slot == kInterruptSlot ? "Interrupt" : "Normal";
}

// An automatic save is also the global game data file: copied, else written directly.
void WriteGlobalGameData(const std::u16string& slot_path, const save_image_t& image) {
  const std::u16string global = save_file_path(kGlobalGameDataNumber);
  // The slot file is already complete here, so a failure of both ways is only logged and the save
  // still counts as done.
  if (copy_file_retry(global.c_str(), slot_path.c_str())) return;
  if (write_save_file(global.c_str(), image)) return;
  LogPrintfA("%s:%s: error. Global game data(%d) save error.", "saveload", "SaveGameData", kGlobalGameDataNumber);
}

// Brings the slot table in line with the file just written. The time set here is what
// `find_current_auto_slot` compares.
void UpdateRecord(const int slot, const save_header_t& header) {
  SaveSlotInfo& record = save_slots()[static_cast<std::size_t>(slot)];
  record.header = header;
  record.header.size = kSaveHeaderSize;
  GetSystemTimeAsFileTime(&record.time);
  record.used = true;
}

// The rotation's own high-resolution clock: it only measures the time since a load, and keeping
// it apart leaves the process clock's readings to the rest of the program (and tests can start
// it again under their own clock).
std::unique_ptr<HighResolutionClock>& RotationClock() {
  static std::unique_ptr<HighResolutionClock> clock;
  return clock;
}

double RotationTime() {
  std::unique_ptr<HighResolutionClock>& clock = RotationClock();
  if (!clock) clock = std::make_unique<HighResolutionClock>();
  return clock->Read();
}

// Joins both halves into one number, so that times compare with a plain less-than.
std::uint64_t Ticks(const FILETIME& time) { return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

}  // namespace

save_image_t& global_save_image(const int kind) { return Image(kind); }
save_image_t& slot_save_image(const int slot) {
  return Image(slot == kInterruptSlot ? kInterruptImage : kRegularImage);
}

int build_save_image(const std::u16string* title, const std::string* label, const bool write, const bool overwrite,
                     const int kind) {
  save_image_t& image = Image(kind);
  if (title) {
    FillHeader(image.header, *title, label);
    RebuildScriptSection(image);
  } else if (image.data.size() < 4 || image.sections.empty()) {
    RebuildScriptSection(image);
  } else {
    const save_section_t first = image.sections.front();
    // Cuts off the game state of the previous build. With a script section of 500 bytes in a block
    // of 900, 500 remain and the new tree starts there; the minimum keeps the block from growing.
    image.data.resize(std::min<std::size_t>(image.data.size(), std::size_t{first.offset} + first.size));
    image.sections.resize(1);
  }
  const std::size_t tree_start = image.data.size();
  if (!data::write_game_state(image.data)) {
    // Drops a partly written tree, leaving the script section alone, so a later build without a
    // title can still start from it.
    image.data.resize(tree_start);
    return kSaveStateFailed;
  }
  const auto tree_size = static_cast<std::uint32_t>(image.data.size() - tree_start);
  image.sections.push_back({static_cast<std::uint32_t>(tree_start), tree_size});
  if (!write) return kSaveOk;
  // The slot is chosen only when writing, because choosing moves the rotation on.
  const int slot = kind == kInterruptImage ? kInterruptSlot : choose_auto_slot();
  return SaveGameData(kSaveSlotId + static_cast<UINT>(slot), overwrite);
}

int SaveGameData(const UINT id, const bool overwrite) {
  const int slot = slot_of_save_id(id);
  if (slot < 0) return kSaveBadId;
  save_image_t& image = slot_save_image(slot);
  // Only manual slots are protected; automatic and interrupt slots are replaced even without
  // `overwrite`.
  if (!overwrite && is_manual_slot(slot)) {
    refresh_slot_table(false);
    if (save_slots()[static_cast<std::size_t>(slot)].used) return kSaveSlotInUse;
  }
  // Taken at write time, so it shows the scene as it is now, even if the image was built earlier.
  image.extra = SavePointBlock();
  const std::u16string path = slot_save_path(slot);
  if (!write_save_file(path.c_str(), image)) {
    LogPrintfA("%s:%s: error. %s game data(%zu) save error.", "saveload", "SaveGameData", SlotKind(slot),
               static_cast<std::size_t>(slot_file_number(slot)));
    return kSaveWriteFailed;
  }
  if (is_auto_slot(slot)) {
    WriteGlobalGameData(path, image);
    // The old thumbnail shows the save just replaced. A new one is queued unless the scene is
    // fast-forwarding.
    delete_slot_thumbnail(slot);
    if (!scene_state().fast_forward) queue_pending_thumbnail(slot);
  } else {
    write_snapshot_thumbnail(slot);
  }
  UpdateRecord(slot, image.header);
  return kSaveOk;
}

AutoSlotState& auto_slot_state() {
  static AutoSlotState state;
  return state;
}

int choose_auto_slot() {
  AutoSlotState& state = auto_slot_state();
  if (state.current < 0) find_current_auto_slot();
  // Saving right after a load reuses the loaded slot instead of using up the next one. The start
  // values -1 and -2 differ, so they never match by accident.
  if (state.last_loaded == state.current && RotationTime() - state.last_load_time < 1.0) return state.current;
  state.last_loaded = -1;
  const int next = state.current + 1;
  // After 109 comes 110, which is not automatic, so the rotation returns to 100.
  state.current = is_auto_slot(next) ? next : kAutoSlotFirst;
  return state.current;
}

void find_current_auto_slot() {
  AutoSlotState& state = auto_slot_state();
  state.current = kAutoSlotEnd - 1;
  refresh_slot_table(false);
  const slot_table_t& slots = save_slots();
  std::uint64_t newest = 0;
  for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot) {
    const SaveSlotInfo& record = slots[static_cast<std::size_t>(slot)];
    // Equal times pass this test, so the highest of several equally new slots wins in this first
    // pass.
    if (!record.used || Ticks(record.time) < newest) continue;
    newest = Ticks(record.time);
    state.current = slot;
  }
  // Equal newest times from the lowest slot on: the rotation wrapped round within one tick.
  for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot) {
    const SaveSlotInfo& record = slots[static_cast<std::size_t>(slot)];
    if (!record.used) continue;
    // If 100, 101 and 109 share the newest time, the first pass picks 109; this one moves to 100,
    // then 101, and stops at the older 102. If 100 is older, it stops at once and the first result
    // stands.
    if (Ticks(record.time) != newest) break;
    state.current = slot;
  }
}

void remember_loaded_slot(const int slot) {
  AutoSlotState& state = auto_slot_state();
  state.last_loaded = slot;
  state.last_load_time = RotationTime();
}

namespace test {
void ResetSaveState() {
  Image(kRegularImage) = save_image_t{};
  Image(kInterruptImage) = save_image_t{};
  auto_slot_state() = AutoSlotState{};
  RotationClock().reset();
}
}  // namespace test

}  // namespace tovrane::script
