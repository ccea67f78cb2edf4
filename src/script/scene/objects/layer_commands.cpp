// `_layer`, `_sprite` and the live capture.
#include "script/scene/objects/layer_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/scene/scene_hooks.h"
#include "platform/kernel/strings.h"
#include "tlib/rounding.h"

namespace tovrane::script {

namespace {

// Carries out the layer and sprite commands and keeps the timing of the live capture. Both
// commands fill in defaults for what the script left out, hand the creation to the creators and
// then make their object the current one, which later commands with an empty name can refer to.
// The live capture is one shared state: live_capture_advance only adds up time, and
// refresh_live_capture spends it by refreshing the named layer when an interval has passed.
constexpr float kLogicalWidth = 1280.0f, kLogicalHeight = 720.0f;
constexpr std::uint32_t kSpriteShownPlaying = 0x1 | SPRITE_PLAYING;

// The number of the next unnamed sprite, for the program run.
std::uint32_t g_sprite_names = 0;

// The picture layer's path and file flag for a `_layer` file.
std::u16string PicturePath(const std::u16string& file, bool* is_file) {
  if (file[0] == u'#') {
    *is_file = false;
    return file == u"#" ? u"#BG" : file;
  }
  // The flag gets the file name as the script gave it, before the folder is added or the prefix
  // taken off.
  set_me_flag(platform::Utf16ToUtf8(file));
  *is_file = true;
  // A leading "..\" steps out of the visual folder: "..\cg\a.png" becomes "cg\a.png", while
  // "a.png" becomes "visual\a.png".
  if (file.rfind(u"..\\", 0) == 0) return file.substr(3);
  return u"visual\\" + file;
}

}  // namespace

void layer_command(const std::u16string& file, const std::u16string& name, const std::int32_t a,
                   const std::int32_t r, const std::int32_t g, const std::int32_t b, std::int32_t priority,
                   const double w, const double h) {
  // Each component keeps its low 8 bits and is not clamped: 256 turns into 0 and -1 into 255. For
  // a 255, r 255, g 128, b 0 the colour is 0xFFFF8000.
  const std::uint32_t color = (static_cast<std::uint32_t>(a) & 0xFFu) << 24 |
                              (static_cast<std::uint32_t>(r) & 0xFFu) << 16 |
                              (static_cast<std::uint32_t>(g) & 0xFFu) << 8 | (static_cast<std::uint32_t>(b) & 0xFFu);
  const std::u16string object_name = name.empty() ? u"BG" : name;
  // The priority is worked out from the final name, so an unnamed layer is treated just like one
  // named "BG".
  priority = layer_command_priority(object_name, priority);
  if (file.empty()) {
    // For a plain colour w and h are a size, and a negative one means the full logical screen. For
    // a picture below they are tile factors, and a negative one means 1. Zero is passed on in both
    // cases.
    create_color_layer(object_name, color, priority, w >= 0.0 ? saturate_to_float(w) : kLogicalWidth,
                       h >= 0.0 ? saturate_to_float(h) : kLogicalHeight);
  } else {
    bool is_file = false;
    const std::u16string path = PicturePath(file, &is_file);
    const float tile_x = w >= 0.0 ? saturate_to_float(w) : 1.0f;
    const float tile_y = h >= 0.0 ? saturate_to_float(h) : 1.0f;
    // The earlier setting is kept and put back, so a bypass that was already on stays on after
    // this picture.
    const bool bypass = GetImageCacheBypass();
    SetImageCacheBypass(true);
    create_picture_layer(path, priority, tile_x, tile_y, is_file, OBJECT_KIND_LAYER, object_name);
    SetImageCacheBypass(bypass);
  }
  current_object_name() = object_name;
}

void sprite_command(const std::u16string& file, const std::u16string& name, const double x, const double y,
                    const std::string& animation, const bool loop) {
  // Only a to z are raised, whatever the locale; other characters pass unchanged.
  std::u16string upper = file;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  std::u16string object_name = name;
  if (object_name.empty()) {
    char text[16];
    // Gives sp0000, sp0001 and so on; past 9999 the number simply gets longer, and even the
    // largest 32-bit value fits the buffer. Named sprites do not use up a number.
    std::snprintf(text, sizeof text, "sp%04u", g_sprite_names++);
    object_name.assign(text, text + std::strlen(text));
  }
  if (CSprite* const sprite = create_sprite_object(object_name, upper)) {
    const float scale = display_scale();
    const D3DApplication* const app = GetD3DApplication();
    // Positions are fractions of the view: x 0.5 at scale 1.5 with a left edge of 0 gives 960.
    // Without an application the offset is zero.
    const RECT area = app ? app->view_rect : RECT{};
    // Held at the float range: a script's huge number must not overflow the conversion.
    sprite->position = {saturate_to_float(x * kLogicalWidth * scale + area.left),
                        saturate_to_float(y * kLogicalHeight * scale + area.top)};
    // The rest position is the place after scaling and offset, not the script's fractions.
    sprite->rest_x = sprite->position.x;
    sprite->rest_y = sprite->position.y;
    // Shown (the scene's visible bit) and playing, looping when asked.
    if (!animation.empty()) sprite->play(animation.c_str(), kSpriteShownPlaying | (loop ? SPRITE_LOOP : 0u), 0.0);
  }
  current_object_name() = object_name;
}

namespace test {
void ResetSpriteNameCounter() { g_sprite_names = 0; }
}  // namespace test

LiveCapture& live_capture() {
  static LiveCapture capture;
  return capture;
}

bool live_capture_running() { return live_capture().running; }

void live_capture_advance(const double dt) { live_capture().elapsed += dt; }

void refresh_live_capture() {
  LiveCapture& live = live_capture();
  if (!live.running) return;
  SceneObject* const entry = find_layer(live.name);
  // When the layer is gone the whole state is reset, which also stops the capture, so later calls
  // return at the check above.
  if (!entry || !entry->layer) {
    live = {};
    return;
  }
  // Written as a negation so that a NaN on either side also returns without a refresh.
  if (!(live.elapsed >= live.interval)) return;
  // Keeps only the remainder, so a long frame causes one refresh and no burst: with an interval of
  // 0.5 and 1.25 elapsed, 0.25 is left.
  live.elapsed = std::fmod(live.elapsed, live.interval);
  refresh_capture_layer(*entry->layer);
}

}  // namespace tovrane::script
