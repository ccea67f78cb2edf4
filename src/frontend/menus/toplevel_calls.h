// The top-level menus' answers to the libraries below: the story engine's call record and the
// system menu's caller as the shell's dialogs see it.
#pragma once

namespace tovrane::frontend {

// Fills the story engine's call record with the top-level menus' calls. Once at start-up.
void install_toplevel_menu_calls();

}  // namespace tovrane::frontend
