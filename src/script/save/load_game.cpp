// Loading a saved game. The image is read and proven first, so that a damaged file is refused
// with the running game, both global images, the variables and every table as they were.
#include "script/save/load_game.h"

#include <algorithm>

#include "core/sound/sound_player.h"
#include "data/state/tree/game_state_tree.h"
#include "device/sound/music_player.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_call.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/save/file_retry.h"
#include "script/save/memory_variables.h"
#include "script/save/save_game.h"
#include "script/save/load_markers.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/state/scene_state.h"
#include "script/sound/story_music.h"
#include "script/variables/script_variables.h"
#include "tlib/files/stored_fields.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// The texts an image from the alternative save folder shows in place of its own.
constexpr std::uint32_t kImportTitleText = 47, kImportScriptText = 48, kImportLabelText = 49;

void Refuse(const int slot, const char* what) {
  LogPrintfA("%s:%s: error. game data(%d) refused: %s.", "saveload", "LoadGameData", slot_file_number(slot), what);
}

// Cuts the text to the byte limit without splitting a UTF-8 character: while the first dropped
// byte is a continuation byte, the end moves back. If a three-byte character starts one byte
// before the limit, the whole character goes. A missing text gives an empty string.
std::string NarrowText(const std::uint32_t index) {
  const WCHAR* const text = GetLocalizedTextAt(SaveLoadTexts(), index);
  std::string narrow = text ? platform::Utf16ToUtf8(text) : std::string();
  std::size_t end = std::min<std::size_t>(narrow.size(), kSaveScriptBytes);
  while (end > 0 && end < narrow.size() && (static_cast<unsigned char>(narrow[end]) & 0xC0) == 0x80) --end;
  narrow.resize(end);
  return narrow;
}

// Copies at most N - 1 bytes over a zeroed field, so it always ends in a 0. In the 32-byte label,
// a 40-byte text keeps its first 31 bytes.
template <std::size_t N>
void PutNarrow(std::array<char, N>& field, const std::string& text) {
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

// Changes only the header in memory. EnterSavedScript later reads the script and label from this
// header, so these texts also decide where an imported game starts.
void UseImportTexts(save_header_t& header) {
  const WCHAR* const title = GetLocalizedTextAt(SaveLoadTexts(), kImportTitleText);
  const std::u16string text = title ? std::u16string(title) : std::u16string();
  header.title.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), header.title.size() - 1), header.title.begin());
  PutNarrow(header.script, NarrowText(kImportScriptText));
  PutNarrow(header.label, NarrowText(kImportLabelText));
}

// The section table of a proven image: the 'SCR ' section, then the game-state tree.
void LocateSections(save_image_t& image, const std::size_t script_length) {
  // Needs the length from the proof, which lies within the block; otherwise the subtraction below
  // would wrap. With 1000 bytes of data and a script section of 300, the entries are {0, 300} and
  // {300, 700}.
  image.sections.clear();
  if (image.data.empty()) return;
  image.sections.push_back({0, static_cast<std::uint32_t>(script_length)});
  image.sections.push_back(
      {static_cast<std::uint32_t>(script_length), static_cast<std::uint32_t>(image.data.size() - script_length)});
}

// The save point of the extra block: its value, then as many of its records as are there.
void RestoreSavePoint(const std::vector<std::uint8_t>& extra) {
  // The page count sits at byte 4, the record count at byte 8, and 8-byte records follow from byte
  // 12. A block under 8 bytes changes nothing, while one of 8 to 11 bytes sets the page count and
  // leaves the choices empty.
  if (extra.size() < 8) return;
  StorySceneState& scene = scene_state();
  scene.page_count = static_cast<std::int32_t>(stored::GetU32(extra.data() + 4));
  scene.link_choices.clear();
  if (extra.size() < 12) return;
  // The stored count is capped by what the block can hold. A 30-byte block claiming 5 records
  // yields (30 - 12) / 8 = 2.
  const std::size_t count = std::min<std::size_t>(stored::GetU32(extra.data() + 8), (extra.size() - 12) / 8);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* const record = extra.data() + 12 + 8 * i;
    scene.link_choices.emplace_back(static_cast<std::int32_t>(stored::GetU32(record)),
                                    static_cast<std::int32_t>(stored::GetU32(record + 4)));
  }
}

// Enters the saved script at its label, which becomes the saved label; then "load_init", the
// save point and the replay.
void EnterSavedScript(const save_image_t& image, const bool alternative) {
  std::u16string path = ScriptPath(platform::Utf8ToUtf16(image.header.script.data()));
  const std::array<char, 32>& label = image.header.label;
  // Searching within the array bounds copes with a label that fills all 32 bytes and has no
  // closing 0.
  scene_state().saved_label.assign(label.begin(), std::find(label.begin(), label.end(), '\0'));
  InitScriptEngine();
  // Without a usable script name in the header, the first name in the script list is entered
  // instead.
  if (path.empty()) {
    if (const std::optional<std::u16string> top = ScriptNameAt(0)) path = ScriptPath(*top);
  }
  if (!ExecScript(path, image.header.label.data())) return;
  CallFunction("load_init", nullptr, 0, nullptr);
  // Imported saves, formats below 2 and images without the extra block stop after "load_init",
  // with no save point restored and nothing replayed.
  if (alternative || image.header.format < 2 || image.extra.empty()) return;
  RestoreSavePoint(image.extra);
  replay_after_load();
}

// The interrupt save goes to its backup once loaded; the slot's file goes only after the copy.
void MoveInterruptSave() {
  const std::u16string slot_path = slot_save_path(kInterruptSlot);
  const std::u16string backup = interrupt_backup_path();
  // If the copy fails, the slot's file stays, so the save is not lost. The slot table is refreshed
  // in either case.
  if (copy_file_retry(backup.c_str(), slot_path.c_str())) {
    delete_file_retry(slot_path.c_str());
  } else {
    LogPrintfA("%s:%s: error. interrupt backup copy failed.", "saveload", "LoadGameData");
  }
  refresh_slot_table(true);
}

}  // namespace

UINT probe_save_file(const WCHAR* path) {
  const ScopedLogSilence silence;
  DWORD size = 0;
  const LocalBlock inflated = load_save_bytes(path, size);
  if (!inflated) return 0;
  save_image_t image;
  const BYTE* const bytes = inflated.get();
  // The image check runs first, so the two words are read only from bytes already accepted as a
  // save.
  if (!read_save_image(bytes, size, 0, image) || stored::GetU32(bytes) == 0 || stored::GetU32(bytes + 4) == 0) return 0;
  return stored::GetU32(bytes + 4);
}

// Parses into the caller's store when one is given, so a load need not parse the section twice.
// That store may be filled even when the tree is then refused, so use it only if a length comes
// back. An empty data block passes with length 0.
std::optional<std::size_t> prove_save_image(const save_image_t& image, const char** what,
                                            script_variable_store* variables) {
  const char* failure = nullptr;
  std::size_t length = 0;
  if (!image.data.empty()) {
    script_variable_store scratch;
    script_variable_store& parsed = variables ? *variables : scratch;
    if (!parse_script_section(image.data.data(), image.data.size(), parsed)) {
      failure = "script data";
    } else {
      // The section's own length word, read only after the section has parsed, marks where the
      // tree begins.
      length = stored::GetU32(image.data.data() + 8);
      const std::uint8_t* const tree = image.data.data() + length;
      if (!data::game_state_tree_readable(tree, image.data.data() + image.data.size())) failure = "game state";
    }
  }
  if (what) *what = failure;
  if (failure) return std::nullopt;
  return length;
}

int restore_save_data(const save_image_t& image, const std::size_t script_length, const bool full,
                      script_variable_store* variables) {
  // Without a data block there are no variables, markers or tree to restore, and only the memory
  // variables are refreshed.
  if (!image.data.empty()) {
    if (variables) {
      take_script_vars(*variables);
    } else if (!load_script_vars(image.data.data(), script_length)) {
      LogPrintfA("%S:%s: error. Script::SetData", u"script", "LoadScriptData");
      LogPrintfA("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
      return kSaveStateFailed;
    }
    if (full) {
      sound::play(u"se001", 1.0f, 0.0f);
      MusicStop();
    }
    LoadMarkers& markers = load_markers();
    markers.shell_words.fill(1);
    markers.keep_objects = 1;
    markers.scene_word = 0;
    story_music_state().restart_music = 1;
    const std::uint8_t* const tree = image.data.data() + script_length;
    // A failure here returns with the variables and markers already replaced and the memory
    // variables not restored.
    if (!data::read_game_state(tree, image.data.data() + image.data.size())) return kSaveStateFailed;
  }
  // Has to come after the slot's variables, so that the global file wins: a memory variable saved
  // as 3 in the slot but 7 in the global file ends as 7. Without a readable global file the slot's
  // values stay, and the load still succeeds.
  restore_memory_vars();
  return kSaveOk;
}

// Works in two phases. Up to the proof nothing but locals changes, so each refusal can simply
// return. After it the old state is reset, the data restored and, on a full load, the script
// entered.
int LoadGameData(const UINT id, const bool alternative, const int mode) {
  const int slot = slot_of_load_id(id);
  if (slot < 0) return kSaveBadId;
  const std::u16string path = alternative ? source_slot_save_path(slot) : slot_save_path(slot);
  save_image_t image;
  if (!read_save_file(path.c_str(), 0, image)) {
    Refuse(slot, "unreadable file");
    return kSaveUnreadable;
  }
  const char* what = nullptr;
  script_variable_store variables;  // parsed once, by the proof
  const std::optional<std::size_t> script_length = prove_save_image(image, &what, &variables);
  if (!script_length) {
    Refuse(slot, what);
    return kSaveUnreadable;
  }
  if (alternative) UseImportTexts(image.header);
  // Both init_script_vars and restore_save_data ask for the global file. The hold lets the second
  // reuse the first reading as long as no file has changed in between, and it lasts until this
  // function returns.
  const GlobalFileHold global_file;  // the memory variables are restored twice below
  const bool full = mode == kFullLoad;
  if (full) {
    LocateSections(image, *script_length);
    // Copied after the import texts and section table are filled in, so the slot's image carries
    // both.
    slot_save_image(slot) = image;
    reset_story_state();
  } else {
    // A data-only load clears the variables and calls the script's "initialized" with false before
    // the saved values go in, so values set there are overwritten where the save has its own.
    init_script_vars(false, false);
  }
  // The proof's variables are handed over here. A failure ends the load before any script is
  // entered, with the earlier state already reset.
  if (const int restored = restore_save_data(image, *script_length, full, &variables); restored != kSaveOk)
    return restored;
  if (!full) return kSaveOk;
  EnterSavedScript(image, alternative);
  // Only after the script has been entered, and never for a save from the alternative folder,
  // whose files stay where they are.
  if (slot == kInterruptSlot && !alternative) MoveInterruptSave();
  remember_loaded_slot(slot);
  return kSaveOk;
}

}  // namespace tovrane::script
