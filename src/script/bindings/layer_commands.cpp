// The bodies of `_layer`, `_sprite` and `_capture`.
#include "script/bindings/layer_commands.h"

#include <string>

#include "script/scene/objects/layer_commands.h"
#include "script/scene/draw/scene_captures.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Wide;

}  // namespace

void layer_cmd_layer(const char* file, const char* name, const double a, const double r, const double g,
                     const double b, const double priority, const double x_size, const double y_size) {
  using tovrane::truncate_to_int32;
  // The colour parts and the priority are cut to integers, so an alpha of 254.9 becomes 254. The
  // two sizes stay doubles and keep their fractions.
  tovrane::script::layer_command(Wide(file), Wide(name), truncate_to_int32(a), truncate_to_int32(r),
                                 truncate_to_int32(g), truncate_to_int32(b), truncate_to_int32(priority), x_size,
                                 y_size);
}

void layer_cmd_capture(const char* name, const char* source, const double priority, const double scale,
                       const double interval) {
  // Scale is narrowed to float and held at the float range, since a plain cast of a value such as
  // 1e300 would be undefined. The interval goes on as a full double.
  tovrane::script::capture_command(Wide(name), Wide(source), tovrane::truncate_to_int32(priority),
                                   tovrane::saturate_to_float(scale), interval);
}

void layer_cmd_sprite(const char* file, const char* name, const double x, const double y, const char* animation,
                      const bool loop) {
  // The animation name stays in bytes and does not pass through Wide, so its null check has to be
  // made here; the file and layer names get theirs inside Wide.
  tovrane::script::sprite_command(Wide(file), Wide(name), x, y, animation ? animation : "", loop);
}
