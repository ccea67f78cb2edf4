// The bodies of the face and stand commands.
#include "script/bindings/stand_commands.h"

#include <string>

#include "script/scene/draw/stands.h"
#include "script/scene/text/faces.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Wide;

}  // namespace

void stand_cmd_face(const char* name) { tovrane::script::set_face(Wide(name)); }

void stand_cmd_stand(const char* name, const double index, const double seconds, const double easing) {
  // Only the index and the easing are cut, so an index of 2.9 becomes 2; the seconds stay a real,
  // since fades shorter than a second need their fraction.
  tovrane::script::stand_command(Wide(name), tovrane::truncate_to_int32(index), seconds,
                                 tovrane::truncate_to_int32(easing));
}

// Takes the same conversions as `stand_cmd_stand` and differs only in the function called, so
// change the two together.
void stand_cmd_l2d_stand(const char* name, const double index, const double seconds, const double easing) {
  tovrane::script::l2d_stand_command(Wide(name), tovrane::truncate_to_int32(index), seconds,
                                     tovrane::truncate_to_int32(easing));
}
