// The import menu's questions about the import source.
#include "script/import/import_probe.h"

#include "data/state/backup/battle_backup.h"
#include "platform/kernel/format.h"
#include "script/import/import_source.h"
#include "script/save/load_game.h"
#include "script/variables/script_variables.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// Reports on the source held in the shared import state and tries out its slots. A missing save is
// answered with a text naming the source; trying a slot really loads it, then initialises the
// state again.
constexpr std::uint32_t kNoSourceSaveText = 61;  // names the source, "%s"
constexpr int kProbeDataOnly = 1;

}  // namespace

std::u16string import_source_title() { return import_state().title; }

std::u16string text_naming_source(const char16_t* const pattern, const std::u16string& title) {
  // Formatting passes exactly one wide text, so a pattern reading anything else is never
  // formatted.
  if (platform::FormatArgumentKinds(pattern) == "W") return platform::Format(pattern, title.c_str());
  return std::u16string(pattern) + title;
}

bool import_source_status(std::u16string& message) {
  message.clear();
  if (is_available_import()) return true;
  message = text_naming_source(GetLocalizedFormatAt(SaveLoadTexts(), kNoSourceSaveText, "W"), import_state().title);
  return false;
}

bool probe_import_slot(const std::int32_t slot) {
  bool usable = false;
  {
    const ScopedLogSilence silence;
    // The backup buffer is checked only after a successful load, because only then does it reflect
    // this slot's save.
    usable = LoadGameData(import_slot_key(slot), true, kProbeDataOnly) == 0 && data::battle_backup_buffer().empty();
  }
  init_script_vars(true, false);
  return usable;
}

}  // namespace tovrane::script
