// The start-up steps that may ask the player: the crash marker (4), the language (12), network
// consent (14), the update check (15), the DirectX check (16) and the launcher (17).
#include "app/settings/settings_values.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/account_store.h"
#include "shell/start_up/game_start.h"
#include "shell/web/update_check.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"

namespace tovrane::shell {
namespace {

// Whether the value is stored and nonzero; the table's global holds what was read.
bool StoredNonzero(const WCHAR* name) {
  const SettingEntry& entry = *FindSetting(name);
  return ReadSetting(entry) && entry.value() != 0;
}

void Store(const WCHAR* name, std::int32_t value) { WriteSetting(*FindSetting(name), value); }

}  // namespace

bool PassCrashMarker() {
  if (!StoredNonzero(u"SafetyQuit")) return true;
  if (StoredNonzero(u"SafetyPause")) {
    Settings().PauseInactive = 1;
    Store(u"PauseInactive", 1);
  }
  return ShowEmergencyDialog() != IDCANCEL;
}

bool ChooseLanguage() {
  const std::vector<INTERNATIONAL::LanguageChoice>& languages = get_localize_info().languages;
  if (languages.empty()) return true;
  const SettingEntry& language = *FindSetting(u"Language");
  if (languages.size() == 1) {
    const std::int32_t id = languages.front().langid;
    if (id != 0) WriteSetting(language, id);
    return true;
  }
  language.value() = language.default_value;  // a value stored in fewer bytes must not mix with an old one
  if (ReadSetting(language) && Settings().Language > 0 && Settings().Language <= 0xFFFF) return true;
  return ShowLanguageDialog(nullptr, 1) != IDCANCEL;
}

bool PassStartChecks() {
  // Network consent, asked once; the update switch follows it when never stored.
  if (!ReadSetting(*FindSetting(u"ConnectNetwork"))) {
    const int answer = MessageBoxW(nullptr, SystemText(112), SystemText(237), MB_YESNO | MB_ICONQUESTION);
    Settings().ConnectNetwork = answer == IDYES ? 1 : 0;
    Store(u"ConnectNetwork", Settings().ConnectNetwork);
  }
  if (!ReadSetting(*FindSetting(u"AutoUpdate"))) {
    Settings().AutoUpdate = Settings().ConnectNetwork;
    Store(u"AutoUpdate", Settings().AutoUpdate);
  }
  ReadUserAccount();
  // The update check; a started update ends this start.
  if (Settings().ConnectNetwork && Settings().AutoUpdate && RunUpdateCheck(nullptr) != 0) return false;
  // The DirectX files, then the launcher.
  if (!CheckDirectXFiles()) return false;
  return ShowLauncher() != IDCANCEL;
}

}  // namespace tovrane::shell
