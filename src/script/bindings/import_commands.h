// The bodies behind the scripts' import functions (`_SetImportSource` to `BTL_SalvageImported`):
// the binding hands over UTF-8 text (null for nil) and numbers as doubles; each body converts
// them and calls the import.
#pragma once

#include <lua.hpp>

void import_cmd_SetImportSource(const char* folder, const char* title, double slot, double flags);
bool import_cmd_IsAvailableImport();
bool import_cmd_ApplyImportData();
void import_cmd_ResetImportData();
bool import_cmd_ApplyImported();
// Pushes a new table 1, 2, ... of the refused item ids and answers its stack index.
int import_cmd_GetCannotImportItems(lua_State* state);
void import_cmd_ResetCannotImportItems();
// Nothing is left to salvage once the import has been applied.
void import_cmd_SalvageImported();
