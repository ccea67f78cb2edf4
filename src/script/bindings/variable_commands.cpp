// The script-variable commands and the game's integer variables.
#include "script/bindings/variable_commands.h"

#include <cstdint>
#include <string_view>

#include "data/state/functions/data_functions.h"
#include "script/variables/script_variables.h"
#include "tlib/rounding.h"

namespace {

std::string_view Name(const char* name) { return name ? std::string_view(name) : std::string_view(); }

std::uint32_t Index(const double index) { return static_cast<std::uint32_t>(tovrane::truncate_to_int32(index)); }

}  // namespace

double variable_cmd_get(const char* name) { return tovrane::script::get_script_var(Name(name)); }

void variable_cmd_set(const char* name, const double value) {
  tovrane::script::set_script_var(Name(name), tovrane::truncate_to_int32(value));
}

double variable_cmd_get_signed(const double index) { return tovrane::data::DAT_GetSigned(Index(index)); }

void variable_cmd_set_signed(const double index, const double value) {
  tovrane::data::DAT_SetSigned(Index(index), tovrane::truncate_to_int32(value));
}
