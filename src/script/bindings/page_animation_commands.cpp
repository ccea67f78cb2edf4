// The bodies of the page animation and patch commands.
#include "script/bindings/page_animation_commands.h"

#include <string>

#include "script/scene/objects/page_animation.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::command_texts::Wide;

}  // namespace

void page_cmd_set_animation(const char* layer, const char* animation, const char* frame_list) {
  // The animation name is converted just as in page_cmd_play_animation, so a script that uses the
  // same text in both calls passes identical bytes. Change the two conversions together.
  tovrane::script::set_layer_animation(Wide(layer), Narrow(animation), Narrow(frame_list));
}

void page_cmd_play_animation(const char* layer, const char* animation) {
  tovrane::script::play_layer_animation(Wide(layer), Narrow(animation));
}

int page_cmd_preload(const char* file, const char* layer, const double x, const double y) {
  using tovrane::saturate_to_int32;
  // Positions are held at the int32 limits: 3e9 becomes 2147483647, where a plain cast would be
  // undefined.
  return tovrane::script::preload_page(Wide(file), Wide(layer), saturate_to_int32(x), saturate_to_int32(y));
}

void page_cmd_apply(const double index, const char* layer) {
  // The index is cut toward zero, so 2.9 applies page 2 and -0.5 applies page 0.
  tovrane::script::apply_page(tovrane::truncate_to_int32(index), Wide(layer));
}

void page_cmd_patch(const char* file, const char* layer, const double x, const double y) {
  using tovrane::saturate_to_int32;
  // Positions get the same treatment as in page_cmd_preload, so equal script coordinates give
  // equal integers in both commands.
  tovrane::script::patch_layer(Wide(file), Wide(layer), saturate_to_int32(x), saturate_to_int32(y));
}
