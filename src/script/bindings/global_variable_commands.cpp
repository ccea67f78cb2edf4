// The variable commands over the cells, the global variables, the memory variables and `_include`.
#include "script/bindings/global_variable_commands.h"

#include <cstdint>
#include <string>

#include "script/bindings/command_texts.h"
#include "script/engine/script_engine.h"
#include "script/save/memory_variables.h"
#include "script/variables/global_variables.h"
#include "script/variables/script_variables.h"
#include "tlib/rounding.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::script_cell_t;

// Goes through a signed integer because converting a negative double straight to an unsigned type
// is undefined. This way -1 becomes 0xFFFFFFFF.
std::uint32_t TruncatedWord(const double value) {
  return static_cast<std::uint32_t>(tovrane::truncate_to_int32(value));
}

// Gives a copy of the cell, so the getters built on it cannot change the variable; the setters
// assign through `script_var_cell` instead.
script_cell_t ScriptCellOf(const char* const name) { return tovrane::script::get_script_var_cell(Narrow(name)); }

}  // namespace

// Reads the whole cell as one real number, the counterpart of `variable_cmd_set_real`. The cell is
// also readable as two words, so a script has to read a variable the way it wrote it.
double variable_cmd_get_real(const char* const name) { return ScriptCellOf(name).as_real(); }

// Read back as signed, which undoes `TruncatedWord`: a word stored from -1 is 0xFFFFFFFF and comes
// out as -1 again.
double variable_cmd_get_first(const char* const name) { return static_cast<std::int32_t>(ScriptCellOf(name).first); }

double variable_cmd_get_second(const char* const name) { return static_cast<std::int32_t>(ScriptCellOf(name).second); }

void variable_cmd_set_real(const char* const name, const double value) {
  tovrane::script::script_var_cell(Narrow(name)) = script_cell_t::from_real(value);
}

void variable_cmd_set_words(const char* const name, const double first, const double second) {
  // Replaces both words at once; fractions are dropped, so 2.9 and -2.9 are stored as 2 and -2.
  tovrane::script::script_var_cell(Narrow(name)) = {TruncatedWord(first), TruncatedWord(second)};
}

bool variable_cmd_has(const char* const name) { return tovrane::script::has_script_var(Narrow(name)); }

void variable_cmd_erase(const char* const name) { tovrane::script::erase_script_var(Narrow(name)); }

void global_variable_cmd_init() { tovrane::script::clear_global_vars(); }

double global_variable_cmd_get(const char* const name) { return tovrane::script::get_global_var(Narrow(name)); }

void global_variable_cmd_set(const char* const name, const double value) {
  // Global variables take 32-bit integers, unlike the cells, which can hold a real: setting 1.5
  // passes on 1.
  tovrane::script::set_global_var(Narrow(name), tovrane::truncate_to_int32(value));
}

bool global_variable_cmd_has(const char* const name) { return tovrane::script::has_global_var(Narrow(name)); }

void memory_variable_cmd_add_name(const char* const name) { tovrane::script::add_memory_var_name(Narrow(name)); }

void memory_variable_cmd_redefine(const char* const name) {
  const std::string text = Narrow(name);
  // Nil and "" end here, which also makes the `front()` below valid.
  if (text.empty()) return;
  // A name beginning with "*" is not passed on; the call gets a null pointer in its place.
  // Otherwise the pointer is to the local text, which lives until the call returns.
  tovrane::script::redefine_memory_var(text.front() == '*' ? nullptr : &text);
}

bool script_cmd_include(const char* const name) {
  // Without an engine nothing is loaded and the script is told false; otherwise the answer is the
  // loader's own.
  if (!tovrane::script::GetScriptEngine()) return false;
  // The file name is read in the thread's ANSI code page, while the variable names above are
  // passed on as the bytes they came in.
  return tovrane::script::LoadScript(tovrane::script::command_texts::AnsiScriptPath(name));
}
