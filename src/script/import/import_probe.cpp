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

constexpr std::uint32_t kNoSourceSaveText = 61;  // names the source, "%s"
constexpr int kDataOnly = 1;

}  // namespace

std::u16string import_source_title() { return import_state().title; }

bool import_source_status(std::u16string& message) {
  message.clear();
  if (is_available_import()) return true;
  const std::u16string& title = import_state().title;
  const WCHAR* const pattern = GetLocalizedFormatAt(SaveLoadTexts(), kNoSourceSaveText, "W");
  // A text that reads no name still names the source, after it.
  if (platform::FormatArgumentKinds(pattern) == "W") {
    message = platform::Format(pattern, title.c_str());
  } else {
    message = std::u16string(pattern) + title;
  }
  return false;
}

bool probe_import_slot(const std::int32_t slot) {
  bool usable = false;
  {
    const ScopedLogSilence silence;
    usable = LoadGameData(import_slot_key(slot), true, kDataOnly) == 0 && data::battle_backup_buffer().empty();
  }
  init_script_vars(true, false);
  return usable;
}

}  // namespace tovrane::script
