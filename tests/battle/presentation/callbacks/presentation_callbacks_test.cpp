// The presentation-wide callbacks: the floor's reveal switch through the marker refresh, the
// footer suppression by two tokens, the fast-forward's walk of the aura emitters and its mask,
// a model part swapped, voices, preloads and markers selected.
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/overlays/footer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "battle/stratum/hand_map.h"
#include "core/scene3d/effect_runtime.h"
#include "puppet/holders/model_holder.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;
namespace st = tovrane::stratum;

// Exercises callbacks that act on the whole presentation and on state shared between tests: the
// floor's reveal bits, footer suppression tokens, the list of aura emitters, the running group
// mask and the marker blind switch. Each test makes a facade, pushes commands onto its root node
// and then reads the floor, the actors or the recorded sounds. Tokens and emitters are held
// weakly, so dropping the last shared pointer is how a test ends their effect. Tests that change
// the emitter list, the mask or the blind switch put them back before they finish.
class PresentationCallbacksTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
  }
  // Pushing onto the root carries the command out at once, which is why the tests check results
  // without stepping a frame.
  void Run(std::shared_ptr<tovrane::driver::node_t> command) { rig_->facade.root()->push(std::move(command)); }
  st::floor_t& BuildFloor() {
    // A failure is only recorded here, because the fatal ASSERT form needs a function returning
    // void and this one returns a reference.
    EXPECT_TRUE(st::build_stratum(rig_->system.floor, nullptr, nullptr,
                                  test_support::HandMap({"#####", "#11##", "#11##", "##.##", "#####"}, {{{{2, 3}}}})));
    return *rig_->system.floor.floor;
  }
  // Masks out the other radar bits, so that cells already seen and cells never seen compare alike
  // as long as their reveal bit agrees.
  static std::vector<std::uint32_t> Revealed(const st::floor_t& floor) {
    std::vector<std::uint32_t> bits;
    for (const st::cell_t& cell : floor.mapRef->tips) bits.push_back(cell.radar & st::radar_revealed);
    return bits;
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
  // building of the floor and its whole use.
  test_support::GridGlobalsGuard guard_;
};

TEST_F(PresentationCallbacksTest, TheRevealSwitchIsAppliedOnlyWhenItChanges) {
  ui::implement_t& facade = Facade();
  st::floor_t& floor = BuildFloor();
  const std::vector<std::uint32_t> none(floor.mapRef->tips.size(), 0u);
  const std::vector<std::uint32_t> all(floor.mapRef->tips.size(), st::radar_revealed);
  facade.mode |= 1u;
  Run(ui::make_update_markers_callback(facade, false));
  EXPECT_EQ(Revealed(floor), all);
  // Clearing one cell by hand makes a second application visible: had the unchanged switch been
  // applied again, the bit would be back.
  floor.mapRef->tips[0].radar = 0;
  Run(ui::make_update_markers_callback(facade, false));  // unchanged: no cell is touched
  EXPECT_EQ(floor.mapRef->tips[0].radar, 0u);

  facade.mode &= ~1u;
  st::enter_room(floor, 0);  // seen cells stay seen
  Run(ui::make_update_markers_callback(facade, false));
  EXPECT_EQ(Revealed(floor), none);
  // The line above found no reveal bit left, so what remains in this cell comes from entering the
  // room: switching off clears that one bit and not the whole radar value.
  EXPECT_NE(floor.mapRef->tips[7].radar, 0u);

  facade.mode |= 1u;
  facade.refresh_markers(false);
  facade.mode &= ~1u;
  // With true the cells keep their reveal bits although the switch itself is recorded as off.
  Run(ui::make_update_markers_callback(facade, true));  // off, keeping the floor known
  EXPECT_EQ(Revealed(floor), all);
  EXPECT_FALSE(facade.reveal_applied);
}

// No floor has been built here, so the refresh has to skip the cells and still remember the switch
// for later comparison.
TEST_F(PresentationCallbacksTest, WithoutAFloorOnlyTheSwitchIsStored) {
  ui::implement_t& facade = Facade();
  facade.mode = 1;
  facade.refresh_markers(false);
  EXPECT_TRUE(facade.reveal_applied);
}

TEST_F(PresentationCallbacksTest, FootersComeBackOnlyWhenBothSuppressionTokensHaveGone) {
  std::vector<std::shared_ptr<ui::footer_t>> footers;
  // Markers 12 and 13 are of the kind that suppression reaches; marker 5 is the control whose
  // footer must stay visible throughout.
  for (const auto& [unit, marker] : {std::pair{1, 12}, std::pair{2, 13}, std::pair{3, 5}}) {
    const auto actor = Add(unit, 2, unit, 1);
    ASSERT_TRUE(actor);
    actor->marker_state.marker = marker;
    actor->footer_hp(0, 10.0, 20.0);
    footers.push_back(actor->footer_overlay);
    ASSERT_TRUE(footers.back() && footers.back()->hp);
    // Brings the gauge up to date with its marker first, so that the visibility checked below is
    // the work of the suppression.
    footers.back()->hp->update(*footers.back(), marker);
  }
  auto gone = std::make_shared<int>(0);
  const auto late = ui::make_footer_suppress_callback(Facade(), gone);
  gone.reset();
  Run(late);  // an expired token suppresses nothing
  EXPECT_FALSE(footers[0]->suppressed);

  auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
  Run(ui::make_footer_suppress_callback(Facade(), first));
  Run(ui::make_footer_suppress_callback(Facade(), second));
  EXPECT_TRUE(footers[0]->suppressed && footers[1]->suppressed);
  EXPECT_FALSE(footers[0]->hp->visible());
  EXPECT_FALSE(footers[2]->suppressed);
  EXPECT_TRUE(footers[2]->hp->visible());
  // One token is still alive, so the update that follows must leave the footers suppressed.
  second.reset();
  for (const auto& footer : footers) footer->update();
  EXPECT_TRUE(footers[0]->suppressed);
  first.reset();
  // Footers notice the expired tokens in their own update, not at the moment the last token goes.
  for (const auto& footer : footers) footer->update();
  EXPECT_FALSE(footers[0]->suppressed || footers[1]->suppressed);
  // The gauges are marked dirty on release so that they are drawn again after having been hidden.
  EXPECT_TRUE(footers[0]->hp->dirty && footers[1]->hp->dirty);
  EXPECT_TRUE(ui::suppression_tokens().empty());
}

// An emitter that writes its ticks down with the emitter count and the mask it saw.
class TickLog : public ui::aura_i {
 public:
  // Keeps a reference to the caller's log, so the log must outlive the emitter.
  TickLog(char name, std::vector<std::string>& log) : name_(name), log_(log) {}
  void tick(double seconds) override {
    EXPECT_DOUBLE_EQ(seconds, 1.0 / 30.0);
    // An entry is the name followed by the list's current length, as in a3, which shows when an
    // expired emitter leaves the list.
    log_.push_back(std::string(1, name_) + std::to_string(ui::aura_emitters().size()));
    masks.push_back(tovrane::core::effect_table_state().running_group_mask);
  }
  std::vector<std::int32_t> masks;

 private:
  char name_;
  std::vector<std::string>& log_;
};

TEST_F(PresentationCallbacksTest, TheFastForwardDropsExpiredEmittersAndGivesTheMaskBack) {
  Facade();
  std::vector<std::string> log;
  auto first = std::make_shared<TickLog>('a', log), last = std::make_shared<TickLog>('b', log);
  auto middle = std::make_shared<TickLog>('x', log);
  ui::aura_emitters() = {first, middle, last};
  middle.reset();
  // An unusual mask, so that the final check can tell restoring the saved value from resetting to
  // a fixed one.
  tovrane::core::effect_table_state().running_group_mask = 0x55;
  ui::fast_forward_effects();
  // Two live emitters ticked in 30 repetitions make 60 entries; at 1/30 s a tick, that is one
  // second of effect time.
  ASSERT_EQ(log.size(), 60u);
  EXPECT_EQ(log[0], "a3");
  EXPECT_EQ(log[1], "b2");  // the expired one went in the first repetition
  // During the fast-forward the mask has every bit set but bit 1, whatever value it held before.
  EXPECT_EQ(first->masks[1], static_cast<std::int32_t>(0xfffffffdu));
  EXPECT_EQ(tovrane::core::effect_table_state().running_group_mask, 0x55);
  // The list and the mask are global, so they are put back for the tests that follow.
  ui::aura_emitters().clear();
  tovrane::core::effect_table_state().running_group_mask = -1;
}

TEST_F(PresentationCallbacksTest, AModelPartIsReloadedFromItsRecordAndMissingOnesChangeNothing) {
  // The model and its parts are loaded through a device, which the full form of the rig provides.
  Facade(presentation_rig::rig_t::form_t::full);
  auto actor = Add(1, 1, 2, 2);
  ASSERT_TRUE(actor && actor->puppet);
  auto* const model = dynamic_cast<tovrane::puppet::model_t*>(actor->puppet->get()->holder());
  ASSERT_NE(model, nullptr);
  Run(rig_->facade.reload_model(UNIT_ID{1}, 2, 77));  // no such record
  Run(rig_->facade.reload_model(UNIT_ID{5}, 2, 1));   // no such actor
  // Both failed requests must leave the slot empty, or the success below would prove nothing.
  EXPECT_EQ(model->part(2), nullptr);
  Run(rig_->facade.reload_model(UNIT_ID{1}, 2, 1));
  EXPECT_EQ(model->part(1), nullptr);
  ASSERT_NE(model->part(2), nullptr);
  EXPECT_NE(model->part(2), model->part(0));
  rig_->step(1.0 / 60.0);
  (void)rig_->picture();  // placed and drawn with the model
  // The actor holds the loaded model, so it is released before the fixture takes down the scene
  // and its device.
  actor.reset();
}

TEST_F(PresentationCallbacksTest, ActorsVoicesPreloadsAndMarkersFollowTheirCallbacks) {
  ui::implement_t& facade = Facade();
  auto init = std::make_shared<ui::unit_actor_init_t>(UNIT_ID{4}, 2, 0, 1, 1, 100.0, false);
  Run(rig_->facade.add_actor(init));
  ASSERT_TRUE(facade.find_actor(UNIT_ID{4}));
  Run(rig_->facade.update_marker({UNIT_ID{4}}));
  EXPECT_TRUE(facade.find_actor(UNIT_ID{4})->marker_state.selected);
  // The list given is the complete selection: an empty one deselects the unit picked before.
  Run(rig_->facade.update_marker({}));
  EXPECT_FALSE(facade.find_actor(UNIT_ID{4})->marker_state.selected);
  Run(rig_->facade.erase_actor(UNIT_ID{4}));
  EXPECT_FALSE(facade.find_actor(UNIT_ID{4}));

  // A missing list is accepted and starts no sound at all.
  Run(rig_->facade.voice_list(nullptr, {}));
  EXPECT_TRUE(rig_->sounds.plays.empty());
  Run(rig_->facade.voice({tovrane::sound::voice_t{3, 0, 4}}, {}));
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].voices.size(), 1u);

  Run(ui::make_preload_callback(facade, {2, 1}));
  ASSERT_TRUE(facade.preloads);
  EXPECT_TRUE(facade.preloads->contains(1) && facade.preloads->contains(2));

  Run(ui::make_marker_blind_callback(facade, true));
  EXPECT_TRUE(ui::marker_blind());
  // The blind switch is global, so turning it off is both a check and the clean-up.
  Run(ui::make_marker_blind_callback(facade, false));
  EXPECT_FALSE(ui::marker_blind());
}

}  // namespace
