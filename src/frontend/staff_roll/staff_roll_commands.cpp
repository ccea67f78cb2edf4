// The scripts' staff roll function.
#include "frontend/staff_roll/staff_roll_commands.h"

#include "frontend/staff_roll/staff_process.h"
#include "script/bindings/script_module.h"
#include "tlib/text/trans_code.h"

// Passes a script's request on to begin_staff_roll, with the UTF-8 name turned into UTF-16 and
// null into an empty name; install_staff_roll registers the open function of that binding.
bool staff_cmd_begin(const char* const file, const bool dark) {
  const std::u16string name = file ? std::u16string(TRANS_CODE::utf8_to_wide(file)) : std::u16string();
  return tovrane::frontend::begin_staff_roll(name, dark);
}

namespace tovrane::frontend {
void install_staff_roll() { script::add_binding_family(tolua_staff_roll_open); }
}  // namespace tovrane::frontend
