// The bodies of the scene's object commands.
#include "script/bindings/object_commands.h"

#include <string>

#include "script/scene/links/stand_touch.h"
#include "script/scene/objects/object_commands.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::command_texts::Wide;

}  // namespace

void object_cmd_effect(const double kind, const double x, const double y, const double c1, const double c2,
                       const double c3, const double c4, const char* text, const double duration, const double easing) {
  using tovrane::truncate_to_int32;
  // The braces fill the parameter by position, so this order must follow the callee's declaration.
  // Braces also reject an implicit double-to-int narrowing, which is why each integer is cut
  // explicitly: a c1 of 12.7 becomes 12. Position and duration keep their fractions.
  tovrane::script::effect_command({truncate_to_int32(kind), x, y, truncate_to_int32(c1), truncate_to_int32(c2),
                                   truncate_to_int32(c3), truncate_to_int32(c4), Wide(text), duration,
                                   truncate_to_int32(easing)});
}

void object_cmd_trans(const char* name, const char* rule, const double smoothness) {
  // Smoothness is passed on uncut, so values between 0 and 1 keep their meaning.
  tovrane::script::trans_command(Wide(name), Wide(rule), smoothness);
}

void object_cmd_l2d_layer(const char* model, const char* name, const double priority) {
  tovrane::script::l2d_layer_command(Wide(model), Wide(name), tovrane::truncate_to_int32(priority));
}

void object_cmd_l2d_touch(const char* hit_area, const char* motion_group, const char* voices, const char* name) {
  // The first two texts stay narrow and the last two are widened. Within each pair the types are
  // the same, so the compiler would not notice a swap.
  tovrane::script::l2d_touch_command(Narrow(hit_area), Narrow(motion_group), Wide(voices), Wide(name));
}

void object_cmd_stand_free(const char* name, const char* label, const double value) {
  // Goes to the same stand touch module as link_cmd_stand_touch, with the name widened and the
  // label kept narrow in the same way.
  tovrane::script::add_stand_free(Wide(name), Narrow(label), value);
}
