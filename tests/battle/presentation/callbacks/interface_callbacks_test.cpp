// The facade's callbacks in the bare rig: what they keep until reached, the camera's focus,
// orbit and lens values with their defaults and overrides, sounds, the battle queue and the
// core's waiting queue.
#include "battle/presentation/callbacks/interface_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/chains/waits.h"
#include "core/scene3d/has_3d.h"
#include "presentation_rig/rig.h"

namespace {

namespace ui = tovrane::Interface;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;
// Means that a value is not given. Depending on the callback it leads to the configured default or
// cancels the whole move.
constexpr float unset_camera_value = std::numeric_limits<float>::quiet_NaN();

// Runs the callbacks on a real scene context and reads the result from there. The loaded settings
// are the defaults that the callbacks fall back on, and the applied ones are what they wrote.
class InterfaceCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::SFieldSetting& loaded = context().loaded;
    // The first three speeds belong to the focus and the last three to yaw, pitch and distance.
    // All six differ, so a check shows which default was taken.
    loaded.camera_speeds = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    loaded.camera = {{0.0f, 0.0f, 0.0f}, 0.25f, 0.5f, 90.0f};
    loaded.perspective = {0.3f, 1.5f, 1.0f, 2000.0f};
    loaded.perspective_speeds = {0.7f, 0.8f, 0.9f, 1.0f};
  }

  tovrane::core::has_3d_t::context_t& context() { return rig.scene3d().part().context(); }
  // Read through the context on each call, so that a check sees the camera as the last callback
  // left it.
  const tovrane::graphic::raw_camera_t& camera() { return *context().camera; }
  const std::array<float, 6>& speeds() { return context().applied.camera_speeds; }
  // Pushes the callback into root, which reaches it at once.
  void Run(const node_ptr& callback) { facade.root()->push(callback); }

  // Has to stay ahead of facade and owner: members are initialised in the order of declaration,
  // and both of these are taken from the rig.
  presentation_rig::rig_t rig;
  ui::interface_t& facade = rig.make_interface();
  ui::implement_t& owner = *facade.impl;
};

// The wait of 0.5 seconds holds the chain. After 0.25 the objects live only through the callbacks,
// since the test has dropped its handles and moved the list away; after 0.75 both callbacks have
// been reached and let them go.
TEST_F(InterfaceCallbacks, ReleasesKeepTheirObjectExactlyUntilReached) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  auto list = std::vector<std::shared_ptr<int>>{std::make_shared<int>(3)};
  const std::weak_ptr<int> first_seen = first, second_seen = second, listed = list[0];
  const node_ptr wait = facade.root()->push(facade.wait_time(0.5));
  wait->push(ui::release_at2(owner, second))->push(ui::make_clear_list_callback(owner, std::move(list)));
  first.reset();
  second.reset();
  rig.run(0.25);
  EXPECT_FALSE(second_seen.expired());
  EXPECT_FALSE(listed.expired());
  rig.run(0.5);
  EXPECT_TRUE(second_seen.expired());
  EXPECT_TRUE(listed.expired());
  EXPECT_TRUE(first_seen.expired());
}

// A NaN in the point cancels the call as a whole, so its speed of 9 is not taken over either. A
// NaN speed gives each axis its own default, 0.1, 0.2 and 0.3, and the second form decides this
// axis by axis.
TEST_F(InterfaceCallbacks, TheFocusMovesOnlyToAWholePointAtItsSpeedOrTheDefault) {
  Run(ui::make_camera_callback(owner, {1.0f, 2.0f, 3.0f}, 0, 4.0f));
  EXPECT_EQ(camera().target(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(speeds()[0], 4.0f);
  EXPECT_EQ(speeds()[2], 4.0f);
  Run(ui::make_camera_callback(owner, {unset_camera_value, 5.0f, 5.0f}, 0, 9.0f));
  EXPECT_EQ(camera().target(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(speeds()[0], 4.0f);
  Run(ui::make_camera_callback(owner, {6.0f, 7.0f, 8.0f}, 0, unset_camera_value));
  EXPECT_EQ(camera().target(), D3DXVECTOR3(6.0f, 7.0f, 8.0f));
  EXPECT_EQ(speeds()[0], 0.1f);
  EXPECT_EQ(speeds()[1], 0.2f);
  EXPECT_EQ(speeds()[2], 0.3f);
  Run(ui::make_camera_callback2(owner, {1.0f, 1.0f, 1.0f}, {2.0f, unset_camera_value, 3.0f}));
  EXPECT_EQ(speeds()[0], 2.0f);
  EXPECT_EQ(speeds()[1], 0.2f);
  EXPECT_EQ(speeds()[2], 3.0f);
}

// On 10 by 6 cells, (2, 1) gives x = (2 - 5) * 5 = -15 and z = ((6 - 1 - 1) - 3) * 5 = 5. The last
// argument is the height: NaN puts the focus on the ground, but a NaN in the point leaves even the
// height alone.
TEST_F(InterfaceCallbacks, GridFociFollowTheFloorsCells) {
  tovrane::stratum::grid_width = 10;
  tovrane::stratum::grid_height = 6;
  Run(facade.camera_at(0, {2.0f, 1.0f}, unset_camera_value));
  EXPECT_EQ(camera().target(), D3DXVECTOR3((2.0f - 5.0f) * 5.0f, 0.0f, ((6.0f - 1.0f - 1.0f) - 3.0f) * 5.0f));
  Run(facade.camera(0, {2, 1}, 4.0f));
  EXPECT_EQ(camera().target(), D3DXVECTOR3(-15.0f, 4.0f, 5.0f));
  Run(facade.camera_at(0, {unset_camera_value, 1.0f}, 2.0f));
  EXPECT_EQ(camera().target(), D3DXVECTOR3(-15.0f, 4.0f, 5.0f));
  // The grid size is global and this fixture does not restore it, so the test clears it for those
  // that follow.
  tovrane::stratum::grid_width = 0;
  tovrane::stratum::grid_height = 0;
}

// Each value remembers whether it was overridden. A NaN puts the default back and takes the new
// rate only while that mark stands, and then removes it.
TEST_F(InterfaceCallbacks, AnOrbitValueOverridesItsDefaultUntilANanRestoresItOnce) {
  Run(ui::make_orbit_each_callback(owner, {1.0f, unset_camera_value, unset_camera_value}, {unset_camera_value, unset_camera_value, unset_camera_value}));
  EXPECT_EQ(camera().yaw, 1.0f);
  EXPECT_EQ(speeds()[3], 0.4f);  // the default rate
  Run(ui::make_orbit_each_callback2(owner, {unset_camera_value, unset_camera_value, unset_camera_value}, 2.0f));
  EXPECT_EQ(camera().yaw, 0.25f);  // the default, restored once
  EXPECT_EQ(speeds()[3], 2.0f);
  // Overrides all three values, so the next NaN call has yaw, pitch and distance to restore and
  // not just yaw.
  Run(ui::make_orbit_each_callback(owner, {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}));
  // The restore must go to the configured 0.25, neither to this 7 nor to the 0 set by the
  // override.
  tovrane::graphic::unshare_camera(context().camera)->yaw = 7.0f;  // moved by something else
  Run(ui::make_orbit_each_callback2(owner, {unset_camera_value, unset_camera_value, unset_camera_value}, 5.0f));
  // No override is left by now, so this call changes nothing and the rate stays at 5 instead of 6.
  Run(ui::make_orbit_each_callback2(owner, {unset_camera_value, unset_camera_value, unset_camera_value}, 6.0f));
  EXPECT_EQ(camera().yaw, 0.25f);
  EXPECT_EQ(camera().pitch, 0.5f);
  EXPECT_EQ(camera().distance, 90.0f);
  EXPECT_EQ(speeds()[3], 5.0f);  // the second NaN changed nothing
}

// The single callback restores the field of view to 0.3 and uses up the override that the pair had
// set. The last pair call therefore finds nothing to restore in its first value and leaves that
// rate at 1, while the aspect, still overridden, goes back to 1.5.
TEST_F(InterfaceCallbacks, BothLensCallbacksShareTheFirstValuesOverride) {
  // Returns a fresh copy on each call, so every check sees the state after the latest callback.
  const auto lens = [this] { return *context().perspective; };
  Run(ui::make_lens_pair_callback(owner, 0.5f, 2.0f, unset_camera_value));
  EXPECT_EQ(lens().fov, 0.5f);
  EXPECT_EQ(lens().aspect, 2.0f);
  EXPECT_EQ(context().applied.perspective_speeds[0], 0.7f);
  EXPECT_EQ(context().applied.perspective_speeds[1], 0.8f);
  Run(ui::make_lens_callback(owner, unset_camera_value, 1.0f));
  EXPECT_EQ(lens().fov, 0.3f);
  Run(ui::make_lens_pair_callback(owner, unset_camera_value, unset_camera_value, 4.0f));
  EXPECT_EQ(lens().fov, 0.3f);
  EXPECT_EQ(lens().aspect, 1.5f);
  EXPECT_EQ(context().applied.perspective_speeds[0], 1.0f);  // the first value stayed as it was
}

// An orbit needs all three values: one NaN and no goal is set for the eye. With a whole orbit, a
// NaN rate falls back on the focus defaults, 0.1 to 0.3, and the distance is 40 at once.
TEST_F(InterfaceCallbacks, OrbitsGlideAtOneRateOrTheirOwn) {
  Run(ui::make_orbit_callback(owner, {0.5f, unset_camera_value, 40.0f}, 3.0f));
  EXPECT_FALSE(context().eye_goal);
  Run(ui::make_orbit_callback(owner, {0.5f, 0.25f, 40.0f}, unset_camera_value));
  ASSERT_TRUE(context().eye_goal);
  EXPECT_EQ(context().eye_goal->factors[0], 0.1f);
  EXPECT_EQ(context().eye_goal->factors[2], 0.3f);
  EXPECT_EQ(camera().distance, 40.0f);
  Run(ui::make_view_callback(owner, {0.0f, 0.0f, 2.0f}, {1.0f, unset_camera_value, unset_camera_value}));
  const D3DXVECTOR3 eye = ui::project_origin(0.0f, 0.0f, 2.0f);
  EXPECT_EQ(context().eye_goal->factors[0], 1.0f);
  EXPECT_FLOAT_EQ(context().eye_goal->factors[1], eye.y + 0.2f);
  EXPECT_FLOAT_EQ(context().eye_goal->factors[2], eye.z + 0.3f);
  Run(ui::make_view_callback(owner, {0.0f, 0.0f, 2.0f}, {unset_camera_value, unset_camera_value, unset_camera_value}));
  EXPECT_EQ(context().eye_goal->factors[2], 0.3f);
}

// start holds the strength the shake begins with, the same 0.75 as the amplitude, and is not a
// time.
TEST_F(InterfaceCallbacks, AShakeIsAddedToTheCamerasList) {
  Run(ui::make_shake_callback(owner, 0.75f, 1.5));
  ASSERT_EQ(context().shakes.size(), 1u);
  EXPECT_EQ(context().shakes[0].amplitude, 0.75f);
  EXPECT_EQ(context().shakes[0].start, 0.75f);
  EXPECT_EQ(context().shakes[0].duration, 1.5);
}

// Two makers lead to the same sound system, and the plays are listed in the order the callbacks
// were reached.
TEST_F(InterfaceCallbacks, SoundsPlayTheirNameAtTheirVolume) {
  Run(ui::se(owner, u"se010", 0.5f));
  Run(ui::make_sound_callback(owner, u"se011", 1.0f));
  ASSERT_EQ(rig.sounds.plays.size(), 2u);
  EXPECT_EQ(rig.sounds.plays[0].name, u"se010");
  EXPECT_EQ(rig.sounds.plays[0].volume, 0.5f);
  EXPECT_EQ(rig.sounds.plays[1].name, u"se011");
}

// The light is passed by value and waits in the callback until the 0.25 seconds are over. The
// holder is not kept alive by the callback or by the light, so resetting the test's handle is
// enough to switch it off.
TEST_F(InterfaceCallbacks, ALightShowsWhenReachedWhileItsHolderLives) {
  // All slots start dark, so the first one can only be lit by this callback.
  context().applied.light_enabled.fill(0);
  auto holder = std::make_shared<int>(0);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
  light.Range = 50.0f;
  const node_ptr wait = facade.root()->push(facade.wait_time(0.25));
  wait->push(ui::make_light_callback(owner, holder, light, 0.0, 0.0));
  EXPECT_EQ(context().applied.light_enabled[0], 0);
  rig.run(0.5);
  EXPECT_EQ(context().applied.light_enabled[0], 1);
  EXPECT_EQ(context().applied.lights[0].Diffuse.g, 0.5f);
  holder.reset();
  rig.run(0.25);
  EXPECT_EQ(context().applied.light_enabled[0], 0);
}

// Both entries reach the queue within the one push, because neither waits for its function to be
// called. The wait after them goes by the queue's count.
TEST_F(InterfaceCallbacks, QueueEntriesKeepTheirOrderAndTheQueueWaitHoldsForThem) {
  std::vector<int> taken;
  const node_ptr first = ui::queue_entry(owner, u"one", [&taken] { taken.push_back(1); }, nullptr);
  first->push(ui::queue_entry(owner, u"two", [&taken] { taken.push_back(2); }, nullptr))->push(facade.wait_adv());
  // Fetched before the push starts the chain: the follower of the first entry is the second, and
  // its follower is the wait.
  const node_ptr wait = first->followers()[0]->followers()[0];
  facade.root()->push(first);
  ASSERT_EQ(rig.queue.entries.size(), 2u);
  EXPECT_EQ(rig.queue.count, 2);
  EXPECT_TRUE(rig.queue.entries[0].key.empty());
  EXPECT_EQ(rig.queue.entries[0].text, u"one");
  EXPECT_EQ(rig.queue.entries[1].text, u"two");
  rig.step(1.0 / 60);
  EXPECT_FALSE(wait->finished());
  // Calling the functions does not lower the count; the test sets it to 0 itself below, and only
  // the next step lets the wait finish.
  for (auto& entry : rig.queue.entries) entry.first();
  EXPECT_EQ(taken, (std::vector<int>{1, 2}));
  rig.queue.count = 0;
  rig.step(1.0 / 60);
  EXPECT_TRUE(wait->finished());
}

// A living token alone does not hold input: the first call leaves the core free, and so does a
// move under permanent fast forward. Once a move has taken effect, the core waits exactly as long
// as the token lives.
TEST_F(InterfaceCallbacks, WaitingEntriesHoldInputUnlessSkippedOrAlwaysFastForwarding) {
  auto token = std::make_shared<int>(0);
  Run(ui::make_add_waiting_callback(owner, true, token));
  EXPECT_FALSE(rig.core().is_waiting());
  rig.system.permanent_fast_forward = true;
  Run(ui::make_move_waiting_callback(owner, token));
  EXPECT_FALSE(rig.core().is_waiting());
  rig.system.permanent_fast_forward = false;
  Run(ui::make_move_waiting_callback(owner, token));
  EXPECT_TRUE(rig.core().is_waiting());
  token.reset();
  EXPECT_FALSE(rig.core().is_waiting());
  // The temporary is the only owner and dies with this statement, so the entry must hold it weakly
  // or the core would wait for good.
  Run(ui::make_add_waiting_callback(owner, false, std::make_shared<int>(1)));  // gone at once
  EXPECT_FALSE(rig.core().is_waiting());
  Run(ui::make_waiting_flag_callback(owner));
  EXPECT_EQ(rig.core().shared_state().waiting_flag, 1);
}

// An empty function is accepted and passed over, so callers may hand on an optional one. The
// counter is captured by reference, which is fine here because Run reaches the callback before it
// returns.
TEST_F(InterfaceCallbacks, ACallCallbackCallsOnlyASetFunction) {
  int calls = 0;
  Run(ui::make_call_callback(owner, [&calls] { ++calls; }));
  Run(ui::make_call_callback(owner, nullptr));
  EXPECT_EQ(calls, 1);
}

}  // namespace
