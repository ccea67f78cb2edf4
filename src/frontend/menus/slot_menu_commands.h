// The bodies behind the scripts' slot menu functions: the save menu, the load menu and the import
// menu, each opened unless a slot menu outside the system menu's family is open already; and
// whether any top-level menu (those, the system menu, a question or a notice) is still open, so
// that a script waits for the menu it opened to close.
#pragma once

// The package's open function (generated from slot_menu_commands.pkg).
int tolua_slot_menu_open(struct lua_State* state);

bool slot_cmd_save_menu(bool standalone);
bool slot_cmd_load_menu();
// source: the import source's number, cut toward zero; 0 (also for a negative or non-number
// value) the language's own.
bool slot_cmd_import_menu(double source);
// True while a top-level menu is open.
bool slot_cmd_menu_open();
