// Actors on the floor: where they stand, how they fade with height, turn and animate by motion
// code, change their look, leave their residuum, and the model lighting around their drawing.
#include "battle/presentation/actor/actor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/hud/cockpit.h"
#include "device/d3d/d3d_application.h"
#include "puppet/holders/holder.h"

namespace {

using actor_fixture::ActorTest;
using actor_fixture::CombinedOpacity;
using actor_fixture::LookRecord;
using tovrane::gameid::UNIT_ID;
using tovrane::Interface::actor_t;

// The key of the request the puppet now plays, or an empty string when it has no request or the
// request has no key. The actor must have a puppet, since it is dereferenced unchecked; tests
// assert that first.
std::string Playing(const actor_t& actor) {
  const auto request = actor.puppet->get()->current_request();
  return request && !request->key.empty() ? std::string(request->key.c_str()) : std::string();
}

// The corners give the scale: cell (0, 0) lies at x -25, z 20 and cell (9, 9) at x 20, z -25, so
// nine cells span 45 and one cell is 5 wide, with x rising and z falling. A footprint of 2 moves
// the figure half a cell along both axes, 2.5 and -2.5, while base_position stays on the cell.
TEST_F(ActorTest, CellsMapToTheWorldAndAFootprintCentresTheFigure) {
  WriteLooks();
  const auto corner = Add(1, 1, 0, 0);
  const auto far = Add(2, 2, 9, 9);
  const auto big = Add(3, 1, 4, 4, 4, 2);
  ASSERT_TRUE(corner && far && big);
  EXPECT_EQ(corner->base_position, D3DXVECTOR3(-25.0f, 0.0f, 20.0f));
  EXPECT_EQ(far->base_position, D3DXVECTOR3(20.0f, 0.0f, -25.0f));
  EXPECT_EQ(corner->puppet->get()->base_position, corner->position);
  EXPECT_EQ(big->position, big->base_position + D3DXVECTOR3(2.5f, 0.0f, -2.5f));
  EXPECT_EQ(big->marker_state.grid_index, 44);
  // The smallest int is spelt as a subtraction because 2147483648 does not fit an int literal. The
  // bad column makes x NaN but leaves z at the value of row 0, so the two axes are worked out
  // apart.
  EXPECT_EQ(tovrane::Interface::cell_to_world(-2147483647 - 1, 0).z, 20.0f);
  EXPECT_TRUE(std::isnan(tovrane::Interface::cell_to_world(-2147483647 - 1, 0).x));
}

// The recorder is set up before the first Add so that it hears the calls made while adding; only
// the last of them is checked. The refused adds return null, and the generation staying at 1 shows
// that they do not count as a change of the floor.
TEST_F(ActorTest, AddingCountsCachesAndTellsTheCockpitAndRefusesWhatCannotStand) {
  WriteLooks();
  tovrane::Interface::test::RecordCockpitCalls calls;
  auto& facade = Facade();
  const auto actor = Add(5, 1, 2, 3);
  ASSERT_TRUE(actor);
  EXPECT_EQ(facade.generation, 1);
  EXPECT_EQ(facade.cache_a.id, UNIT_ID{5});
  EXPECT_EQ(calls.calls.back(), "join_time_stop");
  EXPECT_FALSE(Add(0, 1, 2, 3));    // no unit
  EXPECT_FALSE(Add(6, 404, 2, 3));  // no record
  // The base initialiser names a unit and a valid look but carries no cell, so the refusal comes
  // from its type and not from a missing id or record.
  auto plain = std::make_shared<tovrane::Interface::actor_init_t>();
  plain->unit = UNIT_ID{7};
  plain->presentation_id = 1;
  EXPECT_FALSE(facade.add_actor(plain));  // not a unit standing on a cell
  EXPECT_EQ(facade.generation, 1);
}

// Look 3 gives an actor with no puppet. Motion, movement and a change of look must all work
// without one, and the standing point must still reach the residuum.
TEST_F(ActorTest, AUnitWithoutPuppetStillStandsAndLeavesItsResiduum) {
  WriteLooks();
  auto& facade = Facade();
  {
    // The actor lives in this inner block because the residuum is written when the last reference
    // goes, not by erase_actor alone. Checking inside the block would find nothing.
    const auto actor = Add(8, 3, 1, 1);
    ASSERT_TRUE(actor);
    EXPECT_FALSE(actor->puppet);
    actor->set_motion(1, true, false);
    actor->set_base_position(D3DXVECTOR3(1.0f, 20.0f, 2.0f));
    EXPECT_EQ(actor->position, D3DXVECTOR3(1.0f, 20.0f, 2.0f));
    actor->modify(3, 2.0f, 0.5f, 0);
    EXPECT_EQ(actor->get_width(), 5.0f * 0.0f);  // the record's width 0, unscaled
    facade.erase_actor(UNIT_ID{8});
  }
  ASSERT_EQ(facade.residua->count(UNIT_ID{8}), 1u);
  EXPECT_EQ(facade.residua->at(UNIT_ID{8}).base, D3DXVECTOR3(1.0f, 20.0f, 2.0f));
}

// Opacity falls in a straight line from height 10 to height 30: at 20 it is (30 - 20) / 20 = 0.5,
// at 30 it is 0, and at 45 it is held at 0 and does not go negative. At 10 the factor is removed
// altogether, not set to 1, so the optional itself must be tested before it is read.
TEST_F(ActorTest, HeightFadesTheFigureBetweenTenAndThirty) {
  WriteLooks();
  const auto actor = Add(1, 1, 5, 5);
  ASSERT_TRUE(actor && actor->puppet);
  actor->set_base_position(D3DXVECTOR3(0.0f, 20.0f, 0.0f));
  ASSERT_TRUE(actor->height_fade);
  EXPECT_DOUBLE_EQ(*actor->height_fade, 0.5);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.5f);
  actor->set_base_position(D3DXVECTOR3(0.0f, 30.0f, 0.0f));
  EXPECT_DOUBLE_EQ(*actor->height_fade, 0.0);
  actor->set_base_position(D3DXVECTOR3(0.0f, 45.0f, 0.0f));
  EXPECT_DOUBLE_EQ(*actor->height_fade, 0.0);
  actor->set_base_position(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
  EXPECT_FALSE(actor->height_fade);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 1.0f);
  // The flag starts out false so that the change to true can only come from the move that follows.
  // That move keeps the height at 10, so no fade is involved.
  actor->mover = std::make_shared<bool>(false);
  actor->set_base_position(D3DXVECTOR3(1.0f, 10.0f, 0.0f));
  EXPECT_TRUE(*actor->mover);
}

// A direction counts eighths of a full turn, so 2 gives a quarter turn, about 1.5708. Direction 8
// gives a facing of 0 for look 2, but a random one for look 4, whose record has the bit 0x08 set
// in byte 128.
TEST_F(ActorTest, DirectionsTurnTheHolderAndRandomFacingsStayInTheirThirteenSteps) {
  test_support::FldRecord random = LookRecord(4, 'S', 1);
  random.Set(128, std::uint8_t{0x08});
  WriteLooks({random});
  const auto east = Add(1, 2, 1, 1, 2);
  const auto none = Add(2, 2, 1, 2, 8);
  ASSERT_TRUE(east && none);
  EXPECT_FLOAT_EQ(east->puppet->get()->holder()->facing, 2.0f * 6.2831855f * 0.125f);
  EXPECT_EQ(none->puppet->get()->holder()->facing, 0.0f);
  // The steps are ten degrees apart around 270 degrees: r = 0 gives 210, r = 6 gives 270 and r =
  // 12 gives 330. The set is searched for exact floats, so this expression must round just as the
  // actor's own does; reordering its terms could make a right facing miss.
  std::set<float> allowed;
  for (int r = 0; r <= 12; ++r) allowed.insert(static_cast<float>(r - 6) * 0.17453292f + 4.712389f);
  // Twenty draws check that no facing falls outside the steps and that the holder receives the
  // same value. They do not require every step to turn up.
  for (int unit = 10; unit < 30; ++unit) {
    const auto turned = Add(unit, 4, 3, 3, 8);
    ASSERT_TRUE(turned);
    EXPECT_EQ(allowed.count(turned->facing), 1u) << turned->facing;
    EXPECT_EQ(turned->puppet->get()->holder()->facing, turned->facing);
  }
}

// In set_motion the second argument asks for or releases a code's motion and the third asks for it
// anew. Codes 1 and 111 are both requested here, and RUN is the one that plays.
TEST_F(ActorTest, MotionCodesRequestByPriorityAndOneCodeKeepsOneRequest) {
  WriteLooks();
  Facade(presentation_rig::rig_t::form_t::full);  // the sprite's animations load with a device
  const auto actor = Add(1, 2, 4, 4);
  ASSERT_TRUE(actor && actor->puppet);
  // A step of zero seconds lets the puppet settle on its request without moving the animation on.
  actor->puppet->step_now(0.0);
  EXPECT_EQ(Playing(*actor), "STAND");  // the start animation
  actor->set_motion(1, true, false);
  actor->set_motion(111, true, false);
  actor->puppet->step_now(0.0);
  EXPECT_EQ(Playing(*actor), "RUN");
  // A weak pointer, so that the test does not keep the old request alive. Repeating the code must
  // leave this same request in the map, while asking anew must destroy it and put another in its
  // place.
  const std::weak_ptr<tovrane::puppet::implement_t::passive_t> first = actor->motion_requests->at(111);
  actor->set_motion(111, true, false);
  EXPECT_EQ(actor->motion_requests->at(111), first.lock());
  actor->set_motion(111, true, true);  // released and asked for anew
  EXPECT_TRUE(first.expired());
  ASSERT_TRUE(actor->motion_requests->at(111));
  // Releasing the code erases its entry from the map instead of leaving an empty one, and the
  // figure falls back to STAND at the next step.
  actor->set_motion(111, false, false);
  rig_->step(1.0 / 60);
  EXPECT_EQ(Playing(*actor), "STAND");
  EXPECT_EQ(actor->motion_requests->count(111), 0u);
  const auto freeze = actor->make_freeze_request();
  EXPECT_EQ(freeze->priority, 4);
  EXPECT_FALSE(freeze->loop);
  EXPECT_EQ(freeze->face, 1);
}

// With look and scale unchanged, modify keeps the puppet and only replaces the opacity factor; an
// opacity of 1 removes that factor. A new scale builds another puppet, and whatever was set on the
// old one has to be carried over.
TEST_F(ActorTest, ModifyingOnlyTheOpacitySwapsItsFactorAndANewScaleReloadsKeepingTheFactors) {
  WriteLooks();
  const auto actor = Add(1, 2, 4, 4);
  ASSERT_TRUE(actor && actor->puppet);
  const auto first = actor->puppet;
  actor->modify(2, 1.0f, 0.5f, 0);
  EXPECT_EQ(actor->puppet, first);
  ASSERT_TRUE(actor->opacity_factor);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.5f);
  actor->modify(2, 1.0f, 1.0f, 0);
  EXPECT_FALSE(actor->opacity_factor);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 1.0f);

  // The handle stays in a local because the factor must still be in force after the reload, where
  // the combined opacity is 0.25 times 1.
  const auto fade = actor->push_opacity_factor(0.25);
  actor->set_base_position(D3DXVECTOR3(3.0f, 0.0f, 4.0f));
  // Set on the holder and not on the actor, so the later check shows that the reload copies the
  // live facing of the old puppet.
  actor->puppet->get()->holder()->facing = 1.25f;
  actor->modify(2, 2.0f, 1.0f, 0);
  ASSERT_NE(actor->puppet, first);
  EXPECT_EQ(actor->scale, 2.0f);
  EXPECT_EQ(actor->size_ratio, 2.0f);
  EXPECT_EQ(actor->puppet->get()->base_position, D3DXVECTOR3(3.0f, 0.0f, 4.0f));
  EXPECT_EQ(actor->puppet->get()->holder()->facing, 1.25f);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.25f);
  EXPECT_FLOAT_EQ(actor->puppet->get()->scale(), 16.0f);  // the look's size 8 at scale 2

  actor->modify(404, 3.0f, 1.0f, 0);  // no such look: nothing changes
  EXPECT_EQ(actor->scale, 2.0f);
}

// The facade gives up its reference and this test keeps the other. From then on the unit cannot be
// found, yet the object stays usable: it is drawn at opacity 0, still moves its puppet, and writes
// its residuum only when it is destroyed.
TEST_F(ActorTest, AnErasedActorStillHeldIsInvisibleMovesAndLeavesOneResiduum) {
  WriteLooks();
  auto& facade = Facade();
  std::shared_ptr<actor_t> held = Add(4, 2, 1, 1);
  ASSERT_TRUE(held);
  // Set up after the Add so that the list holds only what erasing reports.
  tovrane::Interface::test::RecordCockpitCalls calls;
  facade.erase_actor(UNIT_ID{4});
  EXPECT_FALSE(facade.find_actor(UNIT_ID{4}));
  EXPECT_EQ(facade.cache_a.id, tovrane::gameid::UNIT_NONE);
  EXPECT_EQ(calls.calls, std::vector<std::string>{"remove_unit_panel 4"});
  EXPECT_FLOAT_EQ(CombinedOpacity(*held), 0.0f);
  held->set_base_position(D3DXVECTOR3(7.0f, 0.0f, 7.0f));
  EXPECT_EQ(held->puppet->get()->base_position, D3DXVECTOR3(7.0f, 0.0f, 7.0f));
  EXPECT_TRUE(facade.residua->empty());
  // Read while the actor lives, to compare with the width that its destruction stores.
  const float width = held->get_width();
  held.reset();
  ASSERT_EQ(facade.residua->count(UNIT_ID{4}), 1u);
  const auto& left = facade.residua->at(UNIT_ID{4});
  EXPECT_EQ(left.position, D3DXVECTOR3(7.0f, 0.0f, 7.0f));
  EXPECT_EQ(left.width, width);
  // With the actor gone, the informer for the unit is the stored residuum itself, not a copy.
  EXPECT_EQ(facade.informer(UNIT_ID{4}), &left);

  // A second actor of the unit leaves nothing over the first residuum.
  std::shared_ptr<actor_t> again = Add(4, 2, 2, 2);
  // The second actor stood on cell (2, 2), at x -15, z 10, yet the residuum keeps the first
  // actor's 7 and 7.
  facade.erase_actor(UNIT_ID{4});
  again.reset();
  EXPECT_EQ(facade.residua->at(UNIT_ID{4}).position, D3DXVECTOR3(7.0f, 0.0f, 7.0f));
  // A unit with only a residuum has no size: both values are 0, even though 1 was passed as the
  // second argument.
  EXPECT_EQ(rig_->make_interface().actor_size(UNIT_ID{4}, 1.0f), (std::pair<float, float>{0.0f, 0.0f}));
}

// A record's width counts in cells: 1.2 * 5 = 6, and a NaN width falls back to one cell, 5. A live
// scale factor of 2 doubles width and height, to 12 and 16.
TEST_F(ActorTest, TheInformerAnswersWithTheRecordsSizesScaledByTheFigure) {
  WriteLooks();
  const auto lancer = Add(1, 1, 4, 4);
  const auto walker = Add(2, 2, 5, 5);
  ASSERT_TRUE(lancer && walker);
  EXPECT_FLOAT_EQ(lancer->get_width(), 1.2f * 5.0f);
  EXPECT_FLOAT_EQ(lancer->get_height(), 8.0f);
  EXPECT_EQ(walker->get_width(), 5.0f);  // NaN width
  const auto factor = lancer->push_scale_factor(2.0f);
  EXPECT_FLOAT_EQ(lancer->get_width(), 1.2f * 5.0f * 2.0f);
  // The second argument is added to the height after scaling, 16 + 0.5 = 16.5, and does not touch
  // the width.
  EXPECT_EQ(rig_->make_interface().actor_size(UNIT_ID{1}, 0.5f),
            (std::pair<float, float>{lancer->get_width(), 16.5f}));
  const auto metrics = Facade().actor_metrics(UNIT_ID{1});
  EXPECT_TRUE(metrics.found);
  // The metrics report the scale without the live factor, which is still 2 here.
  EXPECT_EQ(metrics.scale, 1.0f);
}

// Code 6 gives the same length as the DAMAGE key. An absent unit, an unknown look or a code
// without a length for this unit answers with zeros, so callers need no check of their own. Note
// that motion_record takes a unit and motion_record_of a look; both are 2 here, which is why their
// answers must agree.
TEST_F(ActorTest, MotionLengthsAndTimingsComeFromThePuppetOrAreZero) {
  WriteLooks();
  const auto walker = Add(2, 2, 5, 5);
  ASSERT_TRUE(walker);
  const auto& facade = rig_->make_interface();
  EXPECT_GT(facade.motion_length(UNIT_ID{2}, tovrane::string_t("DAMAGE")), 0.0);
  EXPECT_EQ(facade.motion_length_by_code(UNIT_ID{2}, 6), facade.motion_length(UNIT_ID{2}, tovrane::string_t("DAMAGE")));
  EXPECT_EQ(facade.motion_length(UNIT_ID{9}, tovrane::string_t("DAMAGE")), 0.0);
  EXPECT_EQ(facade.motion_length_by_code(UNIT_ID{2}, 112), 0.0);
  EXPECT_EQ(facade.motion_record(UNIT_ID{9}, tovrane::string_t("DAMAGE")), (std::array<double, 5>{}));
  EXPECT_EQ(facade.motion_record_of(404, tovrane::string_t("DAMAGE")), (std::array<double, 5>{}));
  EXPECT_EQ(facade.motion_record_of(2, tovrane::string_t("DAMAGE")),
            facade.motion_record(UNIT_ID{2}, tovrane::string_t("DAMAGE")));
}

TEST_F(ActorTest, AMotionThatGoesBackToItsStandLoopEndsWhereTheLoopBegins) {
  WriteLooks();
  const auto lancer = Add(1, 1, 4, 4);
  ASSERT_TRUE(lancer && lancer->puppet);
  const auto& facade = rig_->make_interface();
  // The lancer's DAMAGE plays once, then STAND until replaced.
  const double length = facade.motion_length(UNIT_ID{1}, tovrane::string_t("DAMAGE"));
  // The closing STAND has no end of its own, so counting it would give no finite length. Element 3
  // of the motion record holds the same value.
  EXPECT_TRUE(std::isfinite(length));
  EXPECT_GT(length, 0.0);
  EXPECT_EQ(facade.motion_record(UNIT_ID{1}, tovrane::string_t("DAMAGE"))[3], length);
}

// light_model(true) goes before the model is drawn and light_model(false) after it. The first
// switches off the light named in field_lighting and sets the ambient, where 0.5 of 255 becomes
// 0x80; the second puts back what was read before.
TEST_F(ActorTest, TheLightingCallbackRestoresTheLightAndTheAmbientAndSkipsWhatItCannotRead) {
  WriteLooks();
  auto& facade = Facade(presentation_rig::rig_t::form_t::full);
  const auto lancer = Add(1, 1, 4, 4);
  ASSERT_TRUE(lancer && lancer->puppet);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  ASSERT_NE(device, nullptr);
  facade.field_lighting = {true, 2, {0.5f, 0.5f, 0.5f, 1.0f}};
  device->LightEnable(2, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF102030u);
  const auto state = [device] {
    BOOL on = FALSE;
    DWORD ambient = 0;
    device->GetLightEnable(2, &on);
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    return std::pair<bool, DWORD>(on != FALSE, ambient);
  };
  EXPECT_FALSE(lancer->light_model(true));
  EXPECT_EQ(state(), (std::pair<bool, DWORD>(false, 0xFF808080u)));
  lancer->light_model(false);
  EXPECT_EQ(state(), (std::pair<bool, DWORD>(true, 0xFF102030u)));

  // Only the read of light 2 fails. A light whose state is unknown could not be restored, so it is
  // not switched, while the ambient goes on as usual.
  platform::test::FailLightEnableGet(2);
  lancer->light_model(true);
  EXPECT_FALSE(lancer->light_switched);  // the light could not be read: left on
  EXPECT_TRUE(lancer->ambient_switched);
  lancer->light_model(false);
  // The failure is lifted before the check because the state lambda reads through the same device
  // calls and could not report the true light while they fail.
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(state(), (std::pair<bool, DWORD>(true, 0xFF102030u)));
  platform::test::FailRenderStateGet(D3DRS_AMBIENT);
  lancer->light_model(true);
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(state().second, 0xFF102030u);  // the ambient could not be read: left as it was
  lancer->light_model(false);
  EXPECT_EQ(state(), (std::pair<bool, DWORD>(true, 0xFF102030u)));

  // With field lighting disabled, even the opening call leaves the device as it was.
  facade.field_lighting.enabled = false;
  lancer->light_model(true);
  EXPECT_EQ(state(), (std::pair<bool, DWORD>(true, 0xFF102030u)));
}

// The scale given at creation and the pushed factor multiply, 2 * 1.5 = 3, on both axes. The
// facing is compared with the holder's, which is what is drawn.
TEST_F(ActorTest, TheSnapshotGivesTheLiveScaleAndTheTurnFromTheFacing) {
  WriteLooks();
  const auto walker = Add(1, 2, 4, 4, 2, 1, 2.0f);
  ASSERT_TRUE(walker && walker->puppet);
  const auto factor = walker->push_scale_factor(1.5f);
  const tovrane::Interface::actor_t::snapshot_t snapshot = tovrane::Interface::actor_snapshot(*walker);
  EXPECT_EQ(snapshot.base_position, walker->base_position);
  EXPECT_FLOAT_EQ(snapshot.scale_x, 3.0f);  // the creation scale times the live factor
  EXPECT_FLOAT_EQ(snapshot.scale_y, 3.0f);
  EXPECT_FLOAT_EQ(snapshot.facing, walker->puppet->get()->holder()->facing);
}

// The offset follows 1 - cos(t) + 0.1. After one second that is about 0.56, and since the cosine
// never exceeds 1 the figure stays at least 0.1 above its standing point.
TEST_F(ActorTest, FloatingBobsTheFigureAboveItsStandingPoint) {
  test_support::FldRecord floating = LookRecord(4, 'S', 1);
  floating.Set(128, std::uint8_t{0x04});
  WriteLooks({floating});
  const auto actor = Add(1, 4, 4, 4);
  ASSERT_TRUE(actor && actor->floating);
  rig_->step(1.0);
  EXPECT_FLOAT_EQ(actor->footprint_offset.y, static_cast<float>(1.0 - std::cos(1.0) + 0.1));
  EXPECT_FLOAT_EQ(actor->position.y, actor->base_position.y + actor->footprint_offset.y);
  actor->modify(2, 1.0f, 1.0f, 0);  // a look that does not float
  EXPECT_FALSE(actor->floating);
}

}  // namespace
