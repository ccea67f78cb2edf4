// The link and stand touch commands.
#include "script/bindings/link_commands.h"

#include <array>
#include <string>

#include "script/scene/links/links.h"
#include "script/scene/links/stand_touch.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::command_texts::Wide;
using tovrane::saturate_to_float;

}  // namespace

void link_cmd_set(const char* name, const double group, const char* label0, const char* label1, const char* label2,
                  const char* label3, const char* label4) {
  // The array has five entries however many labels the script gave. Missing ones become empty
  // strings in their own places, so with two labels given entries 2 to 4 are empty and the first
  // two keep their positions.
  const std::array<std::string, 5> labels{Narrow(label0), Narrow(label1), Narrow(label2), Narrow(label3),
                                          Narrow(label4)};
  tovrane::script::set_link(Wide(name), tovrane::truncate_to_int32(group), labels);
}

void link_cmd_start(const bool cancel, const char* focus, const char* cancel_link) {
  // A nil focus or cancel link arrives as an empty name, not as null.
  tovrane::script::start_link_mode(cancel, Wide(focus), Wide(cancel_link));
}

void link_cmd_clear() { tovrane::script::clear_links(); }

// Uses the same name conversion as link_cmd_set, so the same script text gives the same key in
// both.
bool link_cmd_has(const char* name) { return tovrane::script::has_link(Wide(name)); }

void link_cmd_stand_touch(const char* name, const char* function, const double x, const double y, const double w,
                          const double h) {
  // The function name stays narrow while the object name is widened. The rectangle is stored in
  // floats, so each value is rounded to float precision, and one beyond the float range is held at
  // its limit.
  tovrane::script::add_stand_touch(Wide(name), Narrow(function), saturate_to_float(x), saturate_to_float(y),
                                   saturate_to_float(w), saturate_to_float(h));
}
