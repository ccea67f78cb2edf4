// A presentation with actors and a "btSingly" table written by the test, and an effect runtime
// that writes down the steps it is asked for with the sound-effect and voice levels of the moment.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "app/settings/volume_levels.h"
#include "core/scene3d/effect_runtime.h"

namespace effect_fixture {

inline constexpr float unset_f = std::numeric_limits<float>::quiet_NaN();

// A record: id, effect, height, scale, height rate, scale rate, sound mode.
inline test_support::FldRecord Singly(std::int32_t id, std::int32_t effect, float height = unset_f,
                                      float scale = unset_f, float height_rate = unset_f, float scale_rate = unset_f,
                                      std::uint8_t sound_mode = 0) {
  test_support::FldRecord record(32);
  record.Set(0, id).Set(4, effect).Set(8, height).Set(12, scale).Set(16, height_rate).Set(20, scale_rate);
  record.Set(24, unset_f).Set(28, sound_mode);
  return record;
}

class StepRecorder : public tovrane::core::effect_runtime_t {
 public:
  struct step_t {
    double seconds;
    int sound_level, voice_level;
  };
  void update_view() override { ++views; }
  void apply_lights() override { ++lights; }
  void update_all(double seconds) override {
    steps.push_back({seconds, tovrane::VolumeLevels().sound, tovrane::VolumeLevels().voice});
  }
  void draw_layer(std::int32_t, std::uint32_t) override {}

  int views = 0, lights = 0;
  std::vector<step_t> steps;
};

class EffectTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    tovrane::core::install_effect_runtime(&runtime);
    saved_levels_ = tovrane::VolumeLevels();
  }
  void TearDown() override {
    tovrane::VolumeLevels() = saved_levels_;
    tovrane::core::install_effect_runtime(nullptr);
    tovrane::core::effect_table_state() = {};
    tovrane::master_table<tovrane::Interface::singlyinf_t>().reset();
    ActorTest::TearDown();
  }

  void WriteSingly(const std::vector<test_support::FldRecord>& records) {
    WriteLoose("data/btSingly.dat", test_support::Fld1(32, records).Bytes());
    tovrane::master_table<tovrane::Interface::singlyinf_t>().reset();
  }
  // Pushes a callback into root, which reaches it at once.
  void Run(const std::shared_ptr<tovrane::driver::node_t>& callback) { rig_->facade.root()->push(callback); }
  std::vector<tovrane::efEffect::test::effect_request_record_t>& Requests() { return rig_->effects.requests; }

  StepRecorder runtime;

 private:
  tovrane::ChannelLevels saved_levels_;
};

}  // namespace effect_fixture
