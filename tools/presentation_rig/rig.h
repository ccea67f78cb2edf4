// A battle scene for driving the presentation outside the game: a stepping core with a 3D part
// on a "Battle" process, a battle system with its running main object, queue and auxiliary
// record, and the facade made over them. The full form also starts the software device at the
// picture's size, installs the field scene and the effect runtime, builds dressed floors and
// takes pictures of the frames; the bare form has no device and no floor. Steps are driven by
// hand with the frame time given, never by a clock. The sounds and effect requests the scene
// makes are recorded. One rig at a time (the battle process is one per program); main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/facade/interface.h"
#include "battle/system/battle_queue.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "core/sound/sound_recorder.h"
#include "effect/factory/effect_request_recorder.h"
#include "tlib/sys/random.h"

namespace tovrane::process::common {
class process_t;
}

namespace presentation_rig {

// The battle's scene core with its 3D part, which outlives the core's own teardown.
class battle_core_t : public tovrane::core::has_3d_t, public tovrane::core::stepping::core_t {
 public:
  explicit battle_core_t(const std::weak_ptr<battle_core_t>& self);
};

// A picture of the back buffer: rows top first, pixels as 0xAARRGGBB.
struct picture_t {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

class rig_t {
 public:
  enum class form_t { bare, full };

  explicit rig_t(form_t form = form_t::bare, std::uint32_t width = 320, std::uint32_t height = 180);
  ~rig_t();
  rig_t(const rig_t&) = delete;
  rig_t& operator=(const rig_t&) = delete;

  // Full form: builds the floor of the room key and seed, dressed with the stage's models and
  // loaded into the 3D part with the stage's settings; false when the floor cannot be built.
  bool build_floor(std::int32_t key, const xorshift128_t& seed);
  // Turns the camera onto the middle of a floor cell (column, row), or onto a world point.
  void look_at(std::int32_t column, std::int32_t row);
  void look_at(const D3DXVECTOR3& target);

  // Makes the facade (once) and answers it.
  tovrane::Interface::interface_t& make_interface();

  // One step of `seconds` (frozen while halted), after the menu registry's own step (its input
  // and advancing objects), as the game's frame runs them.
  void step(double seconds);
  // Steps of `dt` until `seconds` have passed.
  void run(double seconds, double dt = 1.0 / 60.0);
  // While set, steps are frozen: the scene runs without time.
  void halt(bool frozen);

  // Full form: draws the scene with the menu registry's menus over it and answers the frame;
  // `save` writes it as a PNG.
  picture_t picture();
  bool save(const std::string& path);

  tovrane::core::stepping::core_t& core() { return *core_; }
  tovrane::core::has_3d_t& scene3d() { return *core_; }
  bool full() const { return form_ == form_t::full; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // What the scene asked to play: every sound and voice, every effect request.
  tovrane::core::test::RecordSoundPlays sounds;
  tovrane::efEffect::test::RecordEffectRequests effects;

  std::shared_ptr<tovrane::battle::system_t> system_owner = tovrane::battle::test::make_bare_system();
  tovrane::battle::system_t& system = *system_owner;
  std::shared_ptr<tovrane::battle::main_t> main;
  tovrane::battle::battle_queue_t queue;
  tovrane::battle::presentation_aux_t aux;
  tovrane::Interface::interface_t facade;

 private:
  bool start_device();
  void stop_device();
  void release_scene();
  void draw_frame();

  form_t form_;
  std::uint32_t width_, height_;
  bool device_ = false;
  std::shared_ptr<battle_core_t> core_;
  tovrane::process::common::process_t* process_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::shared_ptr<void> stage_;  // the floor's dressing, kept while the floor shows
};

}  // namespace presentation_rig
