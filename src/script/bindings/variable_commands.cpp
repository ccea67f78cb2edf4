// The script-variable commands.
#include "script/bindings/variable_commands.h"

#include <string_view>

#include "script/variables/script_variables.h"
#include "tlib/rounding.h"

namespace {

std::string_view Name(const char* name) { return name ? std::string_view(name) : std::string_view(); }

}  // namespace

double variable_cmd_get(const char* name) { return tovrane::script::get_script_var(Name(name)); }

void variable_cmd_set(const char* name, const double value) {
  tovrane::script::set_script_var(Name(name), tovrane::truncate_to_int32(value));
}
