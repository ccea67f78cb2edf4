// What the camp's screens take from the drawing tree, the game data and the effects in one
// place: the shared graphic holders, the colour-coded name of a game id, the interface
// language test, the active party member and the effects' frame step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/graphic/blend.h"
#include "core/graphic/camera.h"
#include "core/graphic/matrices.h"

namespace tovrane::camp {

// (0, 0) gives the one shared identity; any other offset a new translation matrix.
using graphic::make_translation_matrix;

// The full-screen viewport {0, 0, back-buffer size, 0.0, 1.0} (1280 x 720 before a device
// exists), shared without a deleter.
const std::shared_ptr<D3DVIEWPORT9>& default_viewport_shared();
// The default blend, shared without a deleter.
const graphic::blend_ex_ptr& default_blend_shared();
// A new camera record looking at `target` from the given yaw, pitch and distance.
std::shared_ptr<graphic::raw_camera_t> make_raw_camera2(const D3DXVECTOR3& target, float yaw, float pitch,
                                                        float distance);

// The display name of a game id in the colour of its kind (by the id's top byte): a unit's
// name in its unit colour, a trap's, an item's and a skill's in theirs; empty for an id of no
// kind.
std::u16string categorized_display_name(std::int32_t id);

// The interface language is Japanese (its primary language id 0x11); decided once.
bool is_japanese_language();

// The party member in control: the game's signed value 0 (0 while the values are empty).
std::int32_t active_character();

// The effects' frame step with the camp's frame time.
bool UpdateAllEffects_forward(double frame_time);

}  // namespace tovrane::camp
