// What a restored battle shows, on the presentation rig's bare facade: the camera on the player's
// cell at once, and under a saved time stop the player's peephole scope shown again and the
// one-second fast-forward held back until the first drawn frame lets it go.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/party/party_rig_fixture.h"
#include "battle/presentation/actor/actor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "core/scene3d/has_3d.h"
#include "data/tagged_documents.h"
#include "presentation_rig/rig.h"

namespace battle_section_rig_test {

namespace battle = tovrane::battle;
namespace ui = tovrane::Interface;
using bytes = std::vector<std::uint8_t>;

// Ten columns by seven rows with a border one cell thick, so the player's cell (3, 2) lies inside
// the room.
const std::vector<std::string> kRoom = {"##########", "#11111111#", "#11111111#", "#11111111#",
                                        "#11111111#", "#11111111#", "##########"};

// Restored players' views hold a peephole of size 2.
class PeepholeServices : public unit_test::RecordingServices {
 public:
  // Lets the recording services build the controllers, then adds the token only where a player
  // controller was made. The 2 set here is the first number in the "show_scope 2 1" call expected
  // below.
  battle::unit_controllers_t make_unit_log(const tovrane::value_node* pc, const tovrane::value_node* ai) override {
    battle::unit_controllers_t made = RecordingServices::make_unit_log(pc, ai);
    if (made.pc) made.pc->scope_token = std::make_shared<unsigned int>(2);
    return made;
  }
};

// Counts the fast-forward's ticks.
class TickCount : public ui::aura_i {
 public:
  // Ignores the time step, so the count gives the number of steps and not their length.
  void tick(double) override { ++ticks; }
  int ticks = 0;
};

// Two battles are in play: the fixture's own system is filled and saved, and rig.system, which has
// the presentation attached, receives the restore.
class RestoredPresentation : public party_test::PartyRigTest {
 protected:
  void SetUp() override {
    PartyRigTest::SetUp();
    // The services, interface and floor must be in place before Restore, because the restore makes
    // units through the services and shows its results on the interface.
    battle::system_t& into = rig.system;
    into.services = &restored_services;
    into.interface = std::make_unique<ui::interface_t>(rig.facade);
    into.hud_pending = false;  // the HUD's own scope stays out of the count
    ASSERT_TRUE(test_support::BuildAsciiFloor(into.floor, kRoom));
  }
  void TearDown() override {
    // The emitter list is shared beyond the fixture, so a counter left in it would go on ticking
    // in later tests. The interface and the units are let go while the rig still exists.
    ui::aura_emitters().clear();
    rig.system.interface.reset();
    rig.system.allies.clear();
    rig.system.units.clear();
    PartyRigTest::TearDown();
  }

  // The fixture's battle with its player on (3, 2), written as a section.
  bytes Saved(const bool time_stopped) {
    const auto hero = system.place_player(joining_test::kOwnHero, {3, 2}, 0, 5).unit;
    // ASSERT cannot be used in a function that returns a value, hence an EXPECT followed by a
    // guard.
    EXPECT_TRUE(hero);
    if (hero) hero->pc = std::make_shared<battle::logic::pc_t>();
    system.flags = std::make_unique<battle::battle_flags_t>(tovrane::info::default_difficulty());
    if (time_stopped) system.flags->time_stop = std::make_unique<battle::time_stop_state_t>(battle::time_stop_state_t{2});
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    EXPECT_TRUE(system.write_section(writer));
    return tovrane::value_writer_take(writer);
  }
  void Restore(const bytes& section) {
    const tovrane::value_node root = data_test::parse_document(section);
    ASSERT_TRUE(root.is_object());
    EXPECT_TRUE(rig.system.restore_data(root));
  }
  std::size_t ScopeCalls() const {
    std::size_t count = 0;
    // rfind with position 0 matches only at the start of the string, so a scope call counts
    // whatever its arguments.
    for (const std::string& call : cockpit_calls.calls) count += call.rfind("show_scope", 0) == 0 ? 1 : 0;
    return count;
  }
  // Both callbacks are empty: the tests need only the fact that a frame was drawn.
  void DrawFrame() { rig.scene3d().draw([] {}, [](tovrane::core::has_3d_t::LAYER) {}); }

  PeepholeServices restored_services;
  ui::test::RecordCockpitCalls cockpit_calls;
};

TEST_F(RestoredPresentation, TheCameraStandsOnThePlayersCellAtOnce) {
  const bytes section = Saved(false);
  Restore(section);
  const tovrane::core::has_3d_t::context_t& view = rig.scene3d().part().context();
  const D3DXVECTOR3 centre = tovrane::stratum::fpoint_to_world(tovrane::stratum::grid_point_to_float({3, 2}));
  EXPECT_EQ(view.camera->target(), centre);
  // The camera's own target could be right while the applied view was still moving toward it, so
  // both are compared.
  EXPECT_EQ(view.applied.camera.target, centre) << "no glide toward it";
  EXPECT_FALSE(rig.scene3d().part().rendered_function) << "no time stop was saved";
  // Gives a wrongly scheduled scope half a second in which to appear.
  rig.run(0.5);
  EXPECT_EQ(ScopeCalls(), 0u);
}

TEST_F(RestoredPresentation, UnderATimeStopTheScopeReturnsAndTheFirstDrawnFramePlaysTheFastForward) {
  const bytes section = Saved(true);
  const auto counter = std::make_shared<TickCount>();
  // Registered before the restore, so that ticks played too early would be counted as well.
  ui::aura_emitters() = {counter};
  Restore(section);
  ASSERT_TRUE(rig.scene3d().part().rendered_function);
  rig.run(0.5);
  EXPECT_EQ(ScopeCalls(), 1u);
  EXPECT_NE(std::find(cockpit_calls.calls.begin(), cockpit_calls.calls.end(), "show_scope 2 1"),
            cockpit_calls.calls.end());
  EXPECT_EQ(counter->ticks, 0) << "nothing is fast-forwarded before a frame is drawn";

  DrawFrame();
  EXPECT_FALSE(rig.scene3d().part().rendered_function) << "the first drawn frame lets it go";
  rig.run(0.1);
  // One second in steps of 1/30 makes 30 ticks. The 0.1 second run adds none of its own, as the
  // unchanged count after the second frame confirms.
  EXPECT_EQ(counter->ticks, 30) << "one second in thirtieths, once";
  DrawFrame();
  rig.run(0.1);
  EXPECT_EQ(counter->ticks, 30);
}

}  // namespace battle_section_rig_test
