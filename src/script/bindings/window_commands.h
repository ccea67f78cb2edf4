// The bodies behind the window, version and program-control commands: the client size and the
// picture rectangle (`ShellState`, `ShellGlobals().ScreenRect`), the packed version word, the
// "HSceneSkip" setting, the screen mode and its switch, the title's seen mark of a script, the
// script variables' re-initialisation, and the save slots: a save or load of slot 0 to 110 is
// posted to the main window as its menu command; `_LoadGameData` asks the scene frame to load the
// slot through `LoadGameData` as soon as the running script step ends (the load's story reset
// closes the script state the step runs in).
// Slot -1 of a load is the most recently written save; no save at all leaves -1, which posts
// command 0 (the error sound) or loads nothing. Numbers arrive as doubles and are cut toward
// zero; texts as UTF-8 (null for nil).
#pragma once

int window_cmd_client_width();
int window_cmd_client_height();
int window_cmd_client_width_base();
int window_cmd_client_height_base();
int window_cmd_visual_width();
int window_cmd_visual_height();
// min(major, 255) x 256 + min(minor x 10 + third, 255); 256 without a version record.
int window_cmd_get_version();
bool window_cmd_is_hscene_skip();
bool window_cmd_is_full_screen();
// Nil or empty: the running script's file name without folder and extension.
void window_cmd_set_memory(const char* name);
void window_cmd_init_var(bool value);
bool window_cmd_export_menu();
bool window_cmd_is_available_export();
void window_cmd_save_game_file(double slot, double mode);
void window_cmd_load_game_file(double slot, double mode);
void window_cmd_load_game_data(double slot);
void window_cmd_change_screen();

