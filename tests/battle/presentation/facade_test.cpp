// The facade in the bare presentation rig: its starting state, the order in which its
// containers, the drive-idle waiter and plain nodes advance, sustained commands leaving the
// scene's lists, its teardown, and the scene lights it shows while their holders live.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/chains/waits.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/main.h"
#include "core/node/draw_node.h"
#include "core/node/render_node.h"
#include "presentation_rig/rig.h"

namespace {

using tovrane::Interface::interface_t;
using node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// A node driven by its list that writes its name at each drive and finishes at the drive given.
class drive_recorder_t : public tovrane::driver::node_t, public tovrane::driver::has_on_drive_t {
 public:
  // The log is held by reference and must outlive the node.
  drive_recorder_t(std::vector<std::string>& log, std::string name, int finish_at)
      : log(log), name(std::move(name)), finish_at(finish_at) {}
  void on_drive() override {
    log.push_back(name);
    // The count is raised before it is compared, so it starts at 1 and a finish_at of 0 is not
    // met: such a node stays busy for the whole test.
    if (++drives == finish_at) finish(false);
  }
  std::vector<std::string>& log;
  std::string name;
  int finish_at, drives = 0;
};

class step_logger_t : public tovrane::advancer::node_t {
 public:
  // Priority 0 stands for a plain node that takes its turn behind the facade's own.
  explicit step_logger_t(std::vector<std::string>& log) : node_t(0), log(log) {}
  void advance(const tovrane::advancer::state_t&) override { log.push_back("zero"); }
  std::vector<std::string>& log;
};

// A command that is an advance, draw and render node at once.
class everywhere_t : public tovrane::Interface::sustained_command_t,
                     public tovrane::advancer::node_t,
                     public tovrane::draw::node_t,
                     public tovrane::render::node_t {
 public:
  using sustained_command_t::sustained_command_t;
  // The bodies are empty because only membership counts: through its bases the command has an
  // entry in three different lists, and all three must lose it.
  void advance(const tovrane::advancer::state_t&) override {}
  void draw(const tovrane::draw::state_t&) override {}
  void render(const tovrane::render::state_t&) override {}
};

template <class List, class Node>
int EntriesOf(List& list, const Node* node) {
  // Entries are compared by address. With several node bases in one object each base has its own
  // address, so the caller must pass the pointer already converted to the list's node type.
  int count = 0;
  list.for_each([&](Node& entry) { count += &entry == node ? 1 : 0; });
  return count;
}

class FacadeTest : public ::testing::Test {
 protected:
  // Must stay declared before the facade, which is made by the rig and refers into it.
  presentation_rig::rig_t rig;
  interface_t& facade = rig.make_interface();
  tovrane::core::has_3d_t::context_t& Context() { return rig.scene3d().part().context(); }
};

TEST_F(FacadeTest, StartsInModeZeroAtFullBrightnessWithEmptyCaches) {
  const tovrane::Interface::implement_t& impl = *facade.impl;
  EXPECT_EQ(impl.mode, 0u);
  EXPECT_EQ(impl.darkness_factor, 1.0f);
  // Both caches start on the id that means no unit, so a first lookup cannot hit them by accident.
  EXPECT_EQ(impl.cache_a.id, tovrane::gameid::UNIT_NONE);
  EXPECT_EQ(impl.cache_b.id, tovrane::gameid::UNIT_NONE);
  EXPECT_EQ(impl.override_flags, (std::array<bool, 5>{}));
  EXPECT_FALSE(impl.field_lighting.enabled);
  // -1 means that no light slot is taken; 0 would be a real slot.
  EXPECT_EQ(impl.field_lighting.light, -1);
  EXPECT_EQ(impl.generation, 0);
  EXPECT_EQ(impl.priority(), 0x7ffffffd);
  // The facade's handles and the implementation's plain pointers must name the same two
  // containers.
  EXPECT_EQ(facade.pre_root().get(), impl.pre_root);
  EXPECT_EQ(facade.root().get(), impl.root);
  EXPECT_EQ(facade.core, &rig.core());
  EXPECT_EQ(facade.aux, &rig.aux);
  EXPECT_EQ(impl.battle_queue, &rig.queue);
}

TEST_F(FacadeTest, ReadsTheRunningBattlesUnitRecords) {
  rig.main->unit_records[tovrane::gameid::UNIT_ID{7}] = {tovrane::gameid::RACE_ID{12}, {4, 0}};
  const tovrane::battle::unit_record_t* const record = facade.impl->unit_record(tovrane::gameid::UNIT_ID{7});
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->actor_id, 12);
  EXPECT_EQ(facade.impl->unit_record(tovrane::gameid::UNIT_ID{8}), nullptr);
  // With the battle gone the lookup returns null instead of reaching into it. The record pointer
  // from above is dead from here on and is not used again.
  rig.main.reset();
  EXPECT_EQ(facade.impl->unit_record(tovrane::gameid::UNIT_ID{7}), nullptr);
}

TEST_F(FacadeTest, BothContainersAdvanceBeforeTheIdleWaiterAndPlainNodes) {
  std::vector<std::string> log;
  const auto logger = std::make_shared<step_logger_t>(log);
  rig.core().advance_list().add(logger);
  // This recorder does not finish, while the one in pre_root ends at its second drive. The first
  // step therefore logs no idle; in the second the waiter fires as soon as pre_root's node is
  // done, although root is still busy, and before the plain node's turn.
  facade.root()->push(std::make_shared<drive_recorder_t>(log, "root", 0));
  facade.pre_root()->push(std::make_shared<drive_recorder_t>(log, "pre_root", 2));
  facade.wait_drive([&log] { log.push_back("idle"); });
  rig.step(1.0 / 60);
  rig.step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"pre_root", "root", "zero", "pre_root", "root", "idle", "zero"}));
}

TEST_F(FacadeTest, AFinishedSustainedCommandLeavesNoLiveListEntry) {
  const auto command = std::make_shared<everywhere_t>(*facade.impl);
  facade.root()->push(command);
  // Taken while the command is alive, one pointer for each list's node type.
  const auto* const as_advance = static_cast<const tovrane::advancer::node_t*>(command.get());
  const auto* const as_draw = static_cast<const tovrane::draw::node_t*>(command.get());
  const auto* const as_render = static_cast<const tovrane::render::node_t*>(command.get());
  EXPECT_EQ(EntriesOf(rig.core().advance_list(), as_advance), 1);
  EXPECT_EQ(EntriesOf(rig.core().draw_list(), as_draw), 1);
  EXPECT_EQ(EntriesOf(rig.scene3d().part().render_nodes(), as_render), 1);
  // The test still holds the command, so its entries cannot disappear by expiring. Finishing
  // itself has to take them out, and at once, since no step is run before the counts.
  command->lock_and_finish();
  EXPECT_EQ(EntriesOf(rig.core().advance_list(), as_advance), 0);
  EXPECT_EQ(EntriesOf(rig.core().draw_list(), as_draw), 0);
  EXPECT_EQ(EntriesOf(rig.scene3d().part().render_nodes(), as_render), 0);
}

// Writes into a log when it ends.
class end_logger_t : public tovrane::driver::node_t {
 public:
  explicit end_logger_t(std::vector<std::string>& log) : log(log) {}
  // Writes on destruction, so the log must outlive whatever owns the node.
  ~end_logger_t() override { log.push_back("node gone"); }
  std::vector<std::string>& log;
};

TEST(FacadeTeardown, ReleasesTheCockpitBeforeTheContainersAndLeavesTheCore) {
  // Made before the rig for two reasons: it has to be in place to record the cockpit being made,
  // and its list is the log the node writes into when it ends.
  tovrane::Interface::test::RecordCockpitCalls cockpit;
  presentation_rig::rig_t rig;
  interface_t& facade = rig.make_interface();
  EXPECT_EQ(cockpit.calls, std::vector<std::string>{"made"});
  // A weak reference, which shows whether the implementation has gone without keeping it alive.
  std::weak_ptr<tovrane::Interface::implement_t> impl = facade.owner;
  facade.root()->push(std::make_shared<end_logger_t>(cockpit.calls));
  const std::size_t listed = rig.core().advance_list().size();
  // Assigning an empty facade drops its hold on the implementation. The node pushed into root must
  // go only after the cockpit, which is what the order in the log checks.
  facade = {};
  EXPECT_TRUE(impl.expired());
  EXPECT_EQ(cockpit.calls, (std::vector<std::string>{"made", "gone", "node gone"}));
  // Until a walk the list still counts expired entries, so its size is compared only after one
  // more step.
  rig.step(1.0 / 60);  // the expired entries go at the walk
  // The implementation, the cockpit's radar and the two containers.
  EXPECT_EQ(rig.core().advance_list().size(), listed - 4);
}

D3DLIGHT9 PointLight(const float r, const float g, const float b) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {r, g, b, 1.0f};
  // Ambient is half of the diffuse colour, so a blue of 0.25 is expected as 0.125.
  light.Ambient = {r * 0.5f, g * 0.5f, b * 0.5f, 1.0f};
  light.Position = {1.0f, 10.0f, -2.0f};
  light.Range = 50.0f;
  return light;
}

TEST_F(FacadeTest, ALightWithoutFadeInIsWrittenAtFullColourAtOnce) {
  // Clears the slots first, so that the new light is expected in slot 0.
  Context().applied.light_enabled.fill(0);
  // Only the holder's lifetime matters to the light; the number in it is not used.
  const auto holder = std::make_shared<int>(0);
  // The last two arguments are the fade-in and fade-out times in seconds. With a fade-in of 0 the
  // full colour must be there before any step is run.
  facade.impl->light(holder, PointLight(1.0f, 0.5f, 0.25f), 0.0, 0.5);
  EXPECT_EQ(Context().applied.light_enabled[0], 1);
  EXPECT_EQ(Context().applied.lights[0].Diffuse.g, 0.5f);
  EXPECT_EQ(Context().applied.lights[0].Ambient.b, 0.125f);
}

TEST_F(FacadeTest, ALightFadesInOverItsFadeInTime) {
  Context().applied.light_enabled.fill(0);
  const auto holder = std::make_shared<int>(0);
  facade.impl->light(holder, PointLight(1.0f, 1.0f, 1.0f), 0.5, 0.5);
  // The slot is taken at once, while the colour is still black; 0.25 of the 0.5 seconds then gives
  // exactly half.
  EXPECT_EQ(Context().applied.light_enabled[0], 1);
  EXPECT_EQ(Context().applied.lights[0].Diffuse.r, 0.0f);
  rig.step(0.25);
  EXPECT_FLOAT_EQ(Context().applied.lights[0].Diffuse.r, 0.5f);
  rig.step(0.25);
  EXPECT_EQ(Context().applied.lights[0].Diffuse.r, 1.0f);
}

TEST_F(FacadeTest, ANinthLightTakesNoSlot) {
  Context().applied.light_enabled.fill(0);
  const auto holder = std::make_shared<int>(0);
  // Eight lights in different reds, 0.1 to 0.8, fill the slots. Without a fade-in they are at
  // their final colour when the copy is made.
  for (int i = 0; i < 8; ++i) facade.impl->light(holder, PointLight(0.1f * static_cast<float>(i + 1), 0, 0), 0.0, 0.5);
  const auto lights = Context().applied.lights;
  // 0.95 differs from the eight reds, so a replaced light would show in the comparison.
  facade.impl->light(holder, PointLight(0.95f, 0.0f, 0.0f), 0.0, 0.5);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Context().applied.light_enabled[static_cast<std::size_t>(i)], 1);
    EXPECT_EQ(Context().applied.lights[static_cast<std::size_t>(i)].Diffuse.r, lights[static_cast<std::size_t>(i)].Diffuse.r);
  }
}

TEST_F(FacadeTest, AReleasedHolderFadesItsLightOutAndFreesTheSlot) {
  Context().applied.light_enabled.fill(0);
  // Not const here, because releasing it is what starts the fade-out.
  auto holder = std::make_shared<int>(0);
  facade.impl->light(holder, PointLight(1.0f, 1.0f, 1.0f), 0.0, 0.5);
  // While the holder lives, time alone does not dim the light.
  rig.step(0.25);
  EXPECT_EQ(Context().applied.lights[0].Diffuse.r, 1.0f);
  holder.reset();
  rig.step(0.25);
  EXPECT_FLOAT_EQ(Context().applied.lights[0].Diffuse.r, 0.5f);
  // The slot stays taken during the fade and is released only when the 0.5 seconds are over.
  EXPECT_EQ(Context().applied.light_enabled[0], 1);
  rig.step(0.25);
  EXPECT_EQ(Context().applied.light_enabled[0], 0);
}

TEST_F(FacadeTest, AnEmptyHolderShowsNoLight) {
  Context().applied.light_enabled.fill(0);
  // A null holder counts as nobody asking for the light, so no slot is taken, not even for the
  // length of a fade-out.
  facade.impl->light(nullptr, PointLight(1.0f, 1.0f, 1.0f), 0.0, 0.5);
  EXPECT_EQ(Context().applied.light_enabled[0], 0);
}

TEST_F(FacadeTest, APointLightsUnsetPositionPartsAreWrittenAsZero) {
  Context().applied.light_enabled.fill(0);
  const auto holder = std::make_shared<int>(0);
  D3DLIGHT9 light = PointLight(1.0f, 1.0f, 1.0f);
  // x and z are NaN, the mark for unset, and only these are replaced; y keeps its 3.
  light.Position = {std::numeric_limits<float>::quiet_NaN(), 3.0f, std::numeric_limits<float>::quiet_NaN()};
  // The fade-in makes the step below write the light again, so the position is checked after the
  // first write and after a later one.
  facade.impl->light(holder, light, 0.5, 0.5);
  EXPECT_EQ(Context().applied.lights[0].Position.x, 0.0f);
  EXPECT_EQ(Context().applied.lights[0].Position.y, 3.0f);
  EXPECT_EQ(Context().applied.lights[0].Position.z, 0.0f);
  rig.step(0.25);
  EXPECT_EQ(Context().applied.lights[0].Position.x, 0.0f);
}

// Stand-ins for living actors: the lookups only keep and compare references, never reach into
// an actor, so each is an opaque address kept alive by its own token.
struct actor_stand_in_t {
  // Must come before the actor, whose initialiser uses it. The actor shares the token's ownership,
  // so it expires when both members are dropped, and its pointer must not be dereferenced.
  std::shared_ptr<int> token = std::make_shared<int>(0);
  std::shared_ptr<tovrane::Interface::actor_t> actor{token, reinterpret_cast<tovrane::Interface::actor_t*>(token.get())};
};

TEST_F(FacadeTest, FindsActorsThroughTwoCachesThatSwapOnASecondHit) {
  tovrane::Interface::implement_t& impl = *facade.impl;
  const tovrane::gameid::UNIT_ID a{1}, b{2};
  actor_stand_in_t first, second;
  impl.actors[a] = first.actor;
  impl.actors[b] = second.actor;

  // Asking for no unit returns null and leaves the caches alone.
  EXPECT_EQ(impl.find_actor(tovrane::gameid::UNIT_NONE), nullptr);
  EXPECT_EQ(impl.cache_a.id, tovrane::gameid::UNIT_NONE);
  EXPECT_EQ(impl.find_actor(a), first.actor);
  // A new unit goes into the first cache and pushes the earlier one into the second: after a and
  // then b they hold b and a.
  EXPECT_EQ(impl.find_actor(b), second.actor);
  EXPECT_EQ(impl.cache_a.id, b);
  EXPECT_EQ(impl.cache_b.id, a);
  EXPECT_EQ(impl.find_actor(a), first.actor);  // the second cache's hit becomes the first
  EXPECT_EQ(impl.cache_a.id, a);
  EXPECT_EQ(impl.cache_b.id, b);
  EXPECT_EQ(impl.find_actor(tovrane::gameid::UNIT_ID{3}), nullptr);

  // Both the map entry and the last owner have to go: the map could still answer the lookup, and
  // an owner would keep the cached reference valid. The null result shows that the caches do not
  // keep an actor alive.
  impl.actors.erase(a);
  first = {};
  EXPECT_EQ(impl.find_actor(a), nullptr);
  EXPECT_EQ(impl.cache_a.id, a);  // an expired entry is passed over, not cleared
}

TEST_F(FacadeTest, TheScopeTargetChangesOnlyToALivingActor) {
  tovrane::Interface::implement_t& impl = *facade.impl;
  actor_stand_in_t stand_in;
  impl.actors[tovrane::gameid::UNIT_ID{5}] = stand_in.actor;
  impl.set_scope_target(tovrane::gameid::UNIT_ID{5});
  EXPECT_EQ(impl.scope_target.lock(), stand_in.actor);
  // Unit 6 is not among the actors, so the earlier target must stay instead of being cleared.
  impl.set_scope_target(tovrane::gameid::UNIT_ID{6});
  EXPECT_EQ(impl.scope_target.lock(), stand_in.actor);
}

TEST_F(FacadeTest, TheRegardIsIdleOnlyWithALivingActorAndNoLivingBlocker) {
  tovrane::Interface::implement_t& impl = *facade.impl;
  // Without a regarded actor the answer is no, even though nothing blocks.
  EXPECT_FALSE(impl.regard_idle());
  actor_stand_in_t stand_in;
  impl.regard = stand_in.actor;
  EXPECT_TRUE(impl.regard_idle());

  auto live = std::make_shared<int>(0);
  auto gone = std::make_shared<int>(0);
  // The one that expires is placed at the back, since the clean-up starts there and stops at the
  // first living blocker.
  impl.regard_blockers = {live, gone};
  gone.reset();
  EXPECT_FALSE(impl.regard_idle());
  EXPECT_EQ(impl.regard_blockers.size(), 1u);  // dropped from the back up to the living one
  live.reset();
  EXPECT_TRUE(impl.regard_idle());

  // The actor is still alive at this point, so the answer turns to false because the regard was
  // ended, not because the actor expired.
  impl.end_regard();
  EXPECT_FALSE(impl.regard_idle());
}

}  // namespace
