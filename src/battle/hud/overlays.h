// The battle's screen overlays: the scope (a dark veil with a clear hole around the spot the
// camera regards), the two pulsing warnings (the alert with its alarm sounds, the silence that
// mutes the game's sounds through the sound mute) and the miasma veil whose opacity follows a
// level of the battle configuration. Each is a self-removing node of the battle's scene core,
// made and reached only through the cockpit, which keeps one weak reference per kind. Time
// counts only on running frames. Main thread only; the sound mute changes its volume limits
// under the volume-limit lock.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/presentation/overlays/rolling_value.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/suicider.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane {
class DSSound;
}

namespace tovrane::core {
class core_t;
}

namespace tovrane::graphic {
class file_texture_t;
}

namespace tovrane::widget {
class image_box_t;
}

namespace tovrane::Interface {

class implement_t;

// Draw priorities of the overlays.
inline constexpr draw::priority_id miasma_priority = 3;
inline constexpr draw::priority_id alert_priority = 4;
inline constexpr draw::priority_id anacoustic_priority = 5;
inline constexpr draw::priority_id scope_priority = static_cast<draw::priority_id>(0x7fff8004);

// Image codes of the overlays' pictures.
inline constexpr std::int32_t alert_image = 1300;
inline constexpr std::int32_t miasma_image = 1301;
inline constexpr std::int32_t anacoustic_image = 1302;

// The scope: open while one of its holders' tokens lives, fading in and out over a third of a
// second. The hole follows the focused actor while the camera is not resting on it.
class scope_t : public suicider::node_t, public draw::node_t, public advancer::node_t {
 public:
  // A pre-transformed vertex: position, diffuse colour and texture coordinates (28 bytes).
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
  };
  using vertices_t = std::array<vertex_t, 16>;
  static constexpr DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  // Joins the core's draw, advance and holder lists; alpha 1 when `immediate`, else 0.
  scope_t(const std::weak_ptr<scope_t>& self, core::core_t& core, implement_t& presentation, std::int32_t size_level,
          bool immediate);

  void draw(const draw::state_t& state) override;
  // Drops expired holders from the back; without one it fades out and removes itself at 0,
  // else it fades in.
  void advance(const advancer::state_t& state) override;

  // The 3 x 3 cells around a hole centred on the screen offset by (ox, oy) device pixels.
  void lay_out(vertices_t& out, float ox, float oy) const;

  implement_t* presentation;
  std::shared_ptr<graphic::file_texture_t> texture;
  vertices_t vertices{};
  std::unique_ptr<vertices_t> moving;  // only while the hole follows the camera
  float half_width, half_height;
  float fraction_x = 0.5f, fraction_y;
  double alpha;
  std::vector<std::weak_ptr<const void>> holders;
  std::int32_t size_level;
};

std::shared_ptr<scope_t> make_scope(core::core_t& core, implement_t& presentation, std::int32_t size_level,
                                    bool immediate);

// A picture over the whole screen that pulses while it is kept: 0.75 s in, 0.5 s held (or until
// it is released), 1.5 s out and 1.5 s hidden; once released it finishes a fade-in, fades out
// and removes itself (at once when released while hidden).
class override_image_t : public suicider::node_t, public advancer::node_t {
 public:
  // The picture of `image`, centred and hidden, in the core's draw list at `priority`.
  override_image_t(core::core_t& core, std::int32_t image, draw::priority_id priority);
  ~override_image_t() override;

  virtual void start() {}
  virtual void stop() {}
  void advance(const advancer::state_t& state) override;

  std::int32_t state = 0;  // 0 fade-in, 1 hold, 2 fade-out, 3 pause
  bool keep = false;
  double elapsed = 0.0;
  double alpha = 0.0;
  std::shared_ptr<widget::image_box_t> picture;

 protected:
  // One step of the pulse; false when the overlay removed itself (nothing may follow then).
  bool pulse(const advancer::state_t& frame);
  // Joins the core's advance and holder lists (the derived constructors, once they are built).
  void join(core::core_t& core, const std::shared_ptr<override_image_t>& self);
};

// The alert: "ef026" once shortly after each start and "sc700" two seconds after it and then
// every twelve seconds while kept; the alarms still sounding fade out when it is stopped.
class alert_t final : public override_image_t {
 public:
  alert_t(const std::weak_ptr<alert_t>& self, core::core_t& core);
  ~alert_t() override;

  void start() override;
  void stop() override;
  void advance(const advancer::state_t& state) override;

  double first_sound = std::numeric_limits<double>::max();
  double next_alarm = std::numeric_limits<double>::max();
  std::vector<DSSound*> alarms;  // one reference each
};

// The silence: holds a token of the sound mute from its start until it is stopped.
class anacoustic_t final : public override_image_t {
 public:
  anacoustic_t(const std::weak_ptr<anacoustic_t>& self, core::core_t& core);

  void start() override;
  void stop() override;

  std::shared_ptr<const void> mute;

 private:
  core::core_t* core_;  // where the sound mute is made
};

// The one sound mute of the process: while a token of it lives, the other sounds are cut and the
// music fades out over a second; once none lives, the sounds come back and the music fades in
// over a second, and the mute removes itself.
class sound_mute_t final : public advancer::node_t, public suicider::node_t {
 public:
  // A volume limit registered for the mute's life and the factor last given to it.
  struct factor_t {
    int identifier;
    double value = 1.0;
    void set(double factor);
  };

  sound_mute_t(const std::weak_ptr<sound_mute_t>& self, core::core_t& core);
  ~sound_mute_t() override;

  // The live token of the mute, made (with the mute, in `core`, when there is none) if needed.
  static std::shared_ptr<const void> acquire(core::core_t& core);

  void advance(const advancer::state_t& state) override;

  std::weak_ptr<const void> token;
  factor_t music;   // the music channel
  factor_t sounds;  // every other sound

 private:
  // The music's volume under the limits, sent to the player now.
  static void send_music_volume();
};

// The miasma veil: its opacity rolls toward the level's and it stays until the core ends.
class miasma_t final : public suicider::node_t, public advancer::node_t {
 public:
  miasma_t(const std::weak_ptr<miasma_t>& self, core::core_t& core);

  // Takes the opacity of level `index` of battle configuration entries 53 and 55 + 3 i.
  void set_level(std::int32_t index, bool immediate);
  void advance(const advancer::state_t& state) override;

  rolling_value_t opacity;  // in 255ths
  bool updating = false;
  std::shared_ptr<widget::image_box_t> picture;

 private:
  void update_picture();
};

// The opacity (in 255ths) of miasma level `index` as the battle configuration gives it.
std::int32_t miasma_target(std::int32_t index);

}  // namespace tovrane::Interface
