// The creators of the scene's objects: colour, picture and capture layers, sprites and
// character models, and the "FADE" cross-fade overlay. Each removes an older object of the
// same name first and leaves no entry behind when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "script/scene/objects/scene_objects.h"

namespace tovrane::script {

// A layer of one colour, width x height logical pixels; null when its quad cannot be made.
CLayer* create_color_layer(const std::u16string& name, std::uint32_t argb, std::int32_t priority, float width,
                           float height);
// A layer showing a picture (resolved as a picture file when `file` is set), or a copy of the
// layer named after a leading "#". Kind 1 (a stand picture) keeps its pixel size.
HRESULT create_picture_layer(const std::u16string& path, std::int32_t priority, float tile_x, float tile_y, bool file,
                             std::int32_t kind, const std::u16string& name);
// A layer holding a copy of the back buffer, or of the texture of the layer named `source`
// (1 and nothing made when there is none), scaled. A null name removes every object first and
// names the capture "BG".
HRESULT create_capture_layer(const std::u16string* name, const std::u16string* source, float scale,
                             std::int32_t priority);
// Copies the back buffer into the layer's texture again.
void refresh_capture_layer(CLayer& layer);
// A sprite of sprite data `file`, or a copy of the sprite named after a leading "#"; null on
// failure.
CSprite* create_sprite_object(const std::u16string& name, const std::u16string& file);
// A character model of kind 3 or 4 loaded from a model file (the load mode as its texture
// option), or a copy of the model named after a leading "#"; null while the model runtime has
// not started or when loading fails.
CL2DModel* create_model_object(const std::u16string& name, std::int32_t kind, const std::u16string& path,
                               std::int32_t priority);

// The priority of a layer that `_layer` or `_l2d_layer` shows under `object_name` (an empty name
// already read as "BG"): the given one when 0 or more, else 0 for the background "BG" and 1 for
// any other layer.
std::int32_t layer_command_priority(const std::u16string& object_name, std::int32_t priority);

}  // namespace tovrane::script

namespace tovrane::script::test {
// Makes create_model_object build the test's model instead of loading files (and without the
// model runtime); null returns to loading.
void SetModelDouble(CL2DModel* (*make)(const std::u16string& path, int load_mode));
}  // namespace tovrane::script::test
