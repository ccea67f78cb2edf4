// The sprite holder: a puppet shown as a 2D sprite animation standing in the 3D field. From the
// direction the actor faces it picks one of the pre-drawn direction variants and whether to
// mirror it, and keeps the animation's phase when the variant changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/random/xorshift.h"
#include "puppet/holders/holder.h"

namespace tovrane {
class ISprite;
struct SpriteAnimation;
}  // namespace tovrane

namespace tovrane::puppet {

class sprite_t : public holder_t {
 public:
  sprite_t();  // shows nothing
  // Loads the sprite `name`; suffix style 1 names the variants "_00" to "_04", else "_0" to "_4".
  sprite_t(const wstring_t& name, std::int32_t suffix_style);
  ~sprite_t() override;

  void keep_resources(std::vector<std::shared_ptr<void>>& resources) override;
  void snap_direction() override {}
  float displayed_direction() const override { return facing; }
  bool late_draw() const override { return late_draw_; }
  void set_late_draw(bool late) override { late_draw_ = late; }
  void set_fog_fade(bool fade) override { fog_fade_ = fade; }
  bool fog_fade() const override { return fog_fade_; }
  std::unique_ptr<holder_t> clone() const override;
  std::int32_t frame_rate() const override { return 0; }
  double anime_length(const string_t& name) override;
  double anime_length_exact(const string_t& name) override;
  bool play(const string_t& name, double second_time, bool loop) override;
  bool play_range(const string_t& name, double second_time, double first_time) override;
  bool play_repeat(const string_t& name, double second_time, double first_time, std::int32_t count) override;
  void stop() override;
  void update(double step) override;
  void place(const render::state_t* pass, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float tilt,
             float pivot, float parameter, std::uint32_t colour) override;
  // Acts in the 3D pass's stages 1 (the main layers unless drawn late), 3, 5 and 6.
  void draw(const render::state_t* pass, std::int32_t alpha, const render_param_t* params) override;

  ISprite* sprite() const { return current_; }
  std::int32_t suffix_style() const { return suffix_style_; }

 private:
  // The variant name of `base` with direction digit `digit`.
  std::string variant_name(const std::string& base, int digit) const;
  // Settles the direction mode for `name` and chooses the direction; the record to play.
  const SpriteAnimation* find_directional(const string_t& name);
  // The fog factor by the sprite's distance, when it fades and the fog is linear.
  bool fog_factor(bool guard_read, float& factor) const;
  void draw_faded(int mode);
  void draw_main_layers(std::int32_t alpha, const render_param_t* params);
  void draw_fogged(float factor, const std::function<void()>& draw_both);
  // Clears the end callback, the playing flags and the playing state.
  void halt();
  static int count_down(ISprite* sprite, double overrun, void* context);
  static int stop_at_end(ISprite* sprite, double overrun, void* context);

  std::int32_t suffix_style_ = 0;
  std::unique_ptr<ISprite> sprite_;
  ISprite* current_ = nullptr;
  std::int32_t repeats_left_ = 0;
  bool fog_fade_ = false;
  bool late_draw_ = false;
};

// Chooses the shown direction from the holder's mode and the facing, facing offset and view
// angle, storing them as the last inputs with the index and the mirrored memory; answers
// whether the sprite is mirrored.
bool choose_direction(holder_t& holder, float facing, float facing_offset, float view_angle);

// The alpha test's reference of the main layers: high while the sprite is translucent, so
// that only its nearly opaque pixels write depth.
std::uint32_t sprite_alpha_reference(std::int32_t alpha);
// How much of a sprite `distance` away shows through linear fog from `start` to `end` (1 near,
// 0 far); false when the fog has no extent.
bool linear_fog_factor(float start, float end, float distance, float& factor);
// The alpha of the soft part and of the fog tint for a fog factor.
std::int32_t faded(std::int32_t alpha, float factor);
std::int32_t fog_tint_alpha(std::int32_t fog_alpha, float factor, std::int32_t alpha);

// A number in [0, 1) from one output of `generator`.
float random_unit_float(Xorshift::xorshift_t<64>& generator);

namespace test {
// Puts the generator of the looping plays' start points back to its first state, so that a
// drawing test sees the same start points whichever tests ran before it.
void reset_start_generator();
}  // namespace test

}  // namespace tovrane::puppet
