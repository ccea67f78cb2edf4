// The body behind `_OpenConfig`: the shell's settings dialog on its first page (nothing without a
// shell).
#pragma once

void settings_cmd_open_config();
