// The settings command. The dialog switches the dialog-box mode on around itself and tells the
// story when it closes.
#include "script/bindings/settings_commands.h"

#include "app/shell_calls.h"

namespace {

// The menu command of the settings dialog's first page.
constexpr UINT kSettingsCommand = 41012;

}  // namespace

void settings_cmd_open_config() { tovrane::OpenSettings(kSettingsCommand); }
