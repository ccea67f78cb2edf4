// A layer's picture changed in parts: difference pictures (patches) drawn into the layer's
// texture, pages preloaded onto the texture and shown one after another by a page animation, and
// the commands that build and start those animations (`_setanime`, `_playanime`,
// `_preload_animepage`, `_apply_animepage`, `_patch`). A layer with a staging texture takes its
// pages and patches there and the scene draw uploads them; otherwise the layer's own texture is
// written. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "script/scene/objects/scene_objects.h"

namespace tovrane::script {

// The marker file written around every large texture update, in the per-user folder.
inline constexpr char16_t kTextureUpdateMarker[] = u"LimitDifferenceCGCheck.dat";
// With the setting `LimitDifferenceCG`, pages and patches stay below this position.
inline constexpr std::int32_t kLimitedPatchPosition = 512;
// The most frames one page range of a frame list adds, and the most one animation holds.
inline constexpr std::int64_t kMostRangeFrames = 65536;
inline constexpr std::size_t kMostAnimationFrames = 262144;

// A picture's path before resolving: "..\" taken off, else below "visual\".
std::u16string picture_path(const std::u16string& file);

// Appends the frames a frame list describes: "s<ms>" sets the interval (0.1 s at first),
// "p<n>[-<m>]" shows pages, "w<ms>[-<ms>]" waits between two bounds, "a[<name>,...]" starts
// one of the named animations. Letters without case; other characters are passed over. Frames
// past the animation's limit are cut, with a log line.
void add_page_frames(LayerTimeline& frames, const std::string& frame_list);
// `_setanime`: the animation of the layer of that name found or made, the frames appended.
void set_layer_animation(const std::u16string& layer, const std::string& animation,
                         const std::string& frame_list);
// The layer runs the animation from its start (made empty when missing); every wait draws
// its duration between its bounds.
void play_layer_animation(CLayer& layer, const std::string& name);
// `_playanime` through the layer's name; nothing without such a layer.
void play_layer_animation(const std::u16string& layer, const std::string& name);

// `_preload_animepage`: the picture added as a page of the layer's texture at (x, y); its
// index, or -1 without the layer or when the picture cannot be read.
std::int32_t preload_page(const std::u16string& file, const std::u16string& layer, std::int32_t x, std::int32_t y);
// Shows a page: its picture loaded into the texture at its place.
void apply_page(CLayer& layer, std::int32_t index);
// `_apply_animepage` through the layer's name.
void apply_page(std::int32_t index, const std::u16string& layer);
// `_patch`: the picture drawn into the layer's texture at (x, y).
void patch_layer(const std::u16string& file, const std::u16string& layer, std::int32_t x, std::int32_t y);

}  // namespace tovrane::script
