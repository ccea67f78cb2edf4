// The scripts' import functions. Main thread only (the script step).
#include "script/bindings/import_commands.h"

#include <string>

#include "script/import/import_apply.h"
#include "script/import/import_source.h"
#include "tlib/rounding.h"
#include "tlib/text/trans_code.h"

namespace {
// Null turns into an empty string here, so a nil folder or title never reaches the UTF-8 converter
// as a null pointer.
std::u16string ImportText(const char* const text) {
  return text ? TRANS_CODE::Utf8StringToWstring(text) : std::u16string();
}
}  // namespace

void import_cmd_SetImportSource(const char* const folder, const char* const title, const double slot,
                                const double flags) {
  // Both numbers lose their fraction toward zero before the call: a slot of 2.9 selects 2, and
  // -0.5 selects 0.
  tovrane::script::set_import_source(ImportText(folder), ImportText(title), tovrane::truncate_to_int32(slot),
                                     tovrane::truncate_to_int32(flags));
}

bool import_cmd_IsAvailableImport() { return tovrane::script::is_available_import(); }

bool import_cmd_ApplyImportData() { return tovrane::script::apply_import_data(); }

void import_cmd_ResetImportData() { tovrane::script::reset_import_data(); }

bool import_cmd_ApplyImported() { return tovrane::script::apply_imported(); }

int import_cmd_GetCannotImportItems(lua_State* const state) {
  const std::vector<std::int32_t> ids = tovrane::script::cannot_import_items();
  // The id count only presizes the array part; with no ids the script still gets a table, just an
  // empty one.
  lua_createtable(state, static_cast<int>(ids.size()), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    lua_pushinteger(state, ids[i]);
    // Lua arrays start at 1, so ids[0] goes to key 1. The call pops the pushed id, which puts the
    // table back on top and keeps -2 right for the next pass.
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  // The table is on top, so the stack height is its index: with two values below it this answers
  // 3. It is a position, not a count of results.
  return lua_gettop(state);
}

void import_cmd_ResetCannotImportItems() { tovrane::script::reset_cannot_import_items(); }

void import_cmd_SalvageImported() {}
