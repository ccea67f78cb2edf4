// The scene commands that make layers and sprites (`_layer`, `_sprite`), and the live capture
// that the scene draw refreshes at its interval (`_capture` itself is draw/scene_captures.h).
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

// `_layer`: a colour layer for an empty file, else a picture layer ("#" copies a layer).
// Numbers arrive as the script gave them; the colour parts are cut to bytes.
void layer_command(const std::u16string& file, const std::u16string& name, std::int32_t a, std::int32_t r,
                   std::int32_t g, std::int32_t b, std::int32_t priority, double w, double h);
// `_sprite`: a sprite of the (upper-cased) sprite file at (x, y), fractions of the logical screen,
// shown and playing `animation` when one is given. An empty name takes the next "sp%04d".
void sprite_command(const std::u16string& file, const std::u16string& name, double x, double y,
                    const std::string& animation, bool loop);

// The live capture: its layer's name, interval and the seconds gathered.
struct LiveCapture {
  bool running = false;
  std::u16string name;
  double interval = 0.0;
  double elapsed = 0.0;
};
LiveCapture& live_capture();
// The draw's step: the layer is refreshed each time the interval has gathered (the remainder
// kept); a live capture whose layer is gone ends.
void refresh_live_capture();

namespace test {
// The next unnamed sprite is "sp0000" again.
void ResetSpriteNameCounter();
}  // namespace test

}  // namespace tovrane::script
