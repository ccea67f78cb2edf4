// The radar: the large map's cell size, the ripples' look, the blinking marker, the pings of the
// marker kinds over the floor's life, the markers' places and sizes, and its picture in the
// small and the large mode.
#include "battle/hud/radar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/hud_fixture.h"
#include "battle/hud/hud_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/rogue/rogue_map.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace hud_radar_test {

namespace ui = tovrane::Interface;

// A floor size in cells and the cell size expected for it.
struct cell_size_case_t {
  std::int32_t width, height;
  float cell;
};

TEST(RadarCellSize, TheLargeMapFitsTheShareOfTheScreenUpToTheLimit) {
  // 40 x 30 is small enough to reach the limit of 8, while the two larger floors must shrink below
  // it. A width or height of zero also gives the limit, so an empty floor causes no division by
  // zero.
  const cell_size_case_t cases[] = {{40, 30, 8.0f}, {100, 80, 7.0f}, {200, 200, 3.0f}, {0, 30, 8.0f}, {40, 0, 8.0f}};
  for (const cell_size_case_t& c : cases)
    EXPECT_EQ(ui::radar_t::large_cell_size(c.width, c.height, 0.75f, 8.0f), c.cell) << c.width << " x " << c.height;
}

TEST(RadarLook, ARippleFadesFrom192To32AndGrowsFrom1Point1To4Point5MarkerSizes) {
  EXPECT_EQ(ui::radar_t::ripple_alpha(0.0), 192u);
  // The three values fit 192 - 160 * t * t: halfway, 40 is lost and 152 remains, where a linear
  // fade would give 112. The ripple stays bright at first and fades quickly at the end.
  EXPECT_EQ(ui::radar_t::ripple_alpha(0.5), 152u);
  EXPECT_EQ(ui::radar_t::ripple_alpha(1.0), 32u);
  EXPECT_DOUBLE_EQ(ui::radar_t::ripple_scale(0.0), 1.1);
  EXPECT_DOUBLE_EQ(ui::radar_t::ripple_scale(1.0), 4.5);
}

TEST(RadarLook, ABlinkingMarkerIsTransparentWhereThreeTimesTheBlinkClockIsAnOddMultipleOfHalfPi) {
  const ui::radar_marker_t& blinking = ui::radar_t::markers()[13];
  ASSERT_TRUE(blinking.blink);
  const double half_pi = std::numbers::pi / 2.0;
  // The values fit the size of cos(3t): zero at 3t = pi/2 and 3pi/2, full at 0 and at pi. The
  // cosine is -1 at pi, so its sign must not count.
  EXPECT_EQ(ui::radar_t::blink_alpha(blinking.colour >> 24, half_pi / 3.0), 0u);
  EXPECT_EQ(ui::radar_t::blink_alpha(blinking.colour >> 24, 3.0 * half_pi / 3.0), 0u);
  EXPECT_EQ(ui::radar_t::blink_alpha(blinking.colour >> 24, 0.0), 255u);
  EXPECT_EQ(ui::radar_t::blink_alpha(255, std::numbers::pi / 3.0), 255u);
  EXPECT_FALSE(ui::radar_t::markers()[1].blink);
}

// Builds a real floor and places marked walkers at offsets from the corner of its largest room.
// Tests choose a mode with rebuild(), move the clocks with advance(), and draw before they read
// vertices or ripples, because drawing is what produces both.
class RadarOnFloor : public hud_rig_fixture::HudRigTest {
 protected:
  void SetUp() override {
    HudRigTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it must be checked
    // here before rig_ is used.
    if (HasFatalFailure()) return;
    // The fixed seed gives the same floor on each run, which the golden picture depends on.
    ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    D3DXVECTOR3 middle;
    ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
    WriteLooks();
    room_ = *presentation_rig::largest_room(*rig_);
  }
  ui::radar_t& Radar() { return *ui::hud_cockpit(rig_->facade)->radar; }
  // A walker on the cell (the room's left + dx, top + dy) with a shown marker of `kind`.
  std::shared_ptr<ui::actor_t> Marked(std::int32_t unit, std::int32_t kind, std::int32_t dx, std::int32_t dy) {
    std::shared_ptr<ui::actor_t> actor = Add(unit, 2, room_.left + dx, room_.top + dy);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
    // the null actor is handed back.
    EXPECT_TRUE(actor);
    if (!actor) return actor;
    actor->marker_state.marker = kind;
    actor->marker_state.shown = true;
    // The marker holds its own cell, set apart from the actor's position, so both are given the
    // same one.
    actor->marker_state.set_cell(room_.left + dx, room_.top + dy);
    return actor;
  }
  // The radar drawn inside a scene.
  void DrawRadar() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    // Direct3D 9 accepts draw calls only between BeginScene and EndScene.
    device->BeginScene();
    Radar().draw(tovrane::draw::state_t{});
    device->EndScene();
  }
  static tovrane::advancer::state_t Running(const double seconds) {
    tovrane::advancer::state_t state;
    state.running = true;
    state.frame_time = state.delta = seconds;
    return state;
  }

  tovrane::h_rect_t<int> room_{};
};

TEST_F(RadarOnFloor, KindOnePingsFourTimesOnTheFloorAndKindEightEverySecond) {
  const auto once = Marked(11, 1, 1, 1);
  const auto always = Marked(12, 8, 3, 1);
  Radar().rebuild(2);
  std::map<std::int32_t, std::vector<double>> pings;  // kind: the times of its new ripples
  // 32 steps of a quarter second cover 8 s. Quarters are exact in binary, so the ping times can be
  // compared for equality.
  for (int quarter = 0; quarter < 32; ++quarter) {
    // This is at 4.0 s, when kind 1 has used up its four pings; a reset counter would show as
    // further pings from here on.
    if (quarter == 16) Radar().rebuild(3);  // a mode change resets no counter
    DrawRadar();
    // A ripple made by this draw has age 0 until advance() runs, so the new ones must be picked
    // out between the two calls.
    for (const ui::radar_ripple_t& ripple : Radar().ripples())
      if (ripple.age == 0.0) pings[ripple.kind].push_back(quarter * 0.25);
    Radar().advance(Running(0.25));
  }
  EXPECT_EQ(pings[1], (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
  EXPECT_EQ(pings[8], (std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}));
  EXPECT_EQ(Radar().ping_counters[1], 4);
  EXPECT_EQ(Radar().ping_counters[8], 0) << "an unlimited kind counts nothing";
  Radar().clear_pings(1);
  // Clearing the counter makes no ping by itself; a full second must pass for the ping to fall
  // due, and the draw then makes it.
  Radar().advance(Running(1.0));
  DrawRadar();
  EXPECT_EQ(Radar().ping_counters[1], 1) << "a cleared counter lets the kind ping again";
}

TEST_F(RadarOnFloor, MarkersSitOnTheirCellsSortedByKindAndHiddenOnesAreLeftOut) {
  // Kind 7 is added before kind 3, so the drawing order below can come only from the sorting.
  const auto high = Marked(11, 7, 2, 1);
  const auto low = Marked(12, 3, 1, 1);
  const auto hidden = Marked(13, 4, 3, 1);
  const auto none = Marked(14, 0, 4, 1);
  auto token = std::make_shared<int>(0);
  // The marker is hidden while the token lives. The list does not keep it alive, since the reset
  // further down brings the marker back.
  hidden->marker_state.radar_hide.push_back(token);
  Radar().rebuild(2);
  // The clock starts at 10, which would make the first draw ping; zero keeps ripples out of the
  // vertex count.
  Radar().ping_clock = 0.0;
  DrawRadar();
  const ROGUE::CRogueMap& map = *rig_->system.floor.floor->mapRef;
  const float cell = static_cast<float>(map.cellPixels) * map.drawScale;
  ASSERT_EQ(cell, 2.5f) << "5 logical pixels at screen scale 0.5";
  const RECT& screen = tovrane::ShellGlobals().ScreenRect;
  // The map lies against the right edge of the screen.
  const float origin_x = static_cast<float>(screen.right - screen.left) - map.drawW + static_cast<float>(screen.left);
  const std::vector<tovrane::widget::textured_vertex_t>& v = Radar().vertices();
  ASSERT_EQ(v.size(), 8u) << "kinds 3 and 7; the hidden unit and kind 0 draw nothing";
  // Half a marker's width: 0.75 * 0.725 * 2.5 is about 1.36 and rounds to 1, so the marker is 2
  // pixels wide.
  const float h = std::nearbyint(0.75f * 0.725f * cell);
  // The added 0.5 puts the marker's centre in the middle of its cell, and h leads back to its left
  // edge.
  EXPECT_EQ(v[0].x, (static_cast<float>(room_.left + 1) + 0.5f) * cell + origin_x - h) << "kind 3 first";
  EXPECT_EQ(v[0].color, 0xff00ff00u);
  EXPECT_EQ(v[3].x - v[0].x, 2.0f * h);
  EXPECT_EQ(v[4].color, 0xffff0000u) << "kind 7 drawn later";
  EXPECT_EQ(v[4].u, 0.5f);
  EXPECT_EQ(v[4].v, 0.0f);
  // Four vertices and two triangles per marker, sharing the diagonal from corner 0 to corner 3;
  // the second marker's indices are the first's plus 4.
  EXPECT_EQ(Radar().indices(), (std::vector<std::uint16_t>{0, 1, 3, 0, 2, 3, 4, 5, 7, 4, 6, 7}));
  token.reset();
  // No rebuild is needed, as the draw looks at the hiding tokens anew: three markers give twelve
  // vertices.
  DrawRadar();
  EXPECT_EQ(Radar().vertices().size(), 12u) << "once its token is gone the hidden unit shows";
}

TEST_F(RadarOnFloor, HiddenOrFrozenItDrawsNothingAndItsClocksStandStill) {
  Marked(11, 1, 1, 1);
  // Without a rebuild() the radar is still in its hidden mode.
  DrawRadar();
  EXPECT_TRUE(Radar().vertices().empty()) << "mode 1";
  EXPECT_EQ(Radar().ping_clock, 10.0);
  Radar().rebuild(0);
  EXPECT_EQ(Radar().mode(), 2) << "0 counts as 2";
  EXPECT_EQ(Radar().cell_size(), 5.0f);
  // In mode 2 the radar would draw, so the empty result below is due to this flag.
  Radar().frozen = true;
  Radar().advance(Running(1.0));
  DrawRadar();
  EXPECT_TRUE(Radar().vertices().empty());
  EXPECT_EQ(Radar().blink_clock, 0.0);
  Radar().frozen = false;
  // The state still carries a full second; the running flag alone holds the clock back.
  tovrane::advancer::state_t paused = Running(1.0);
  paused.running = false;
  Radar().advance(paused);
  EXPECT_EQ(Radar().blink_clock, 0.0);
}

TEST_F(RadarOnFloor, TheLargeModeFitsTheFloorAndRedrawsItsMapAtThatSize) {
  Radar().rebuild(3);
  // A reference to the floor's own map, which rebuild() changes, so the checks below read the new
  // sizes without fetching it again.
  const ROGUE::CRogueMap& map = *rig_->system.floor.floor->mapRef;
  EXPECT_EQ(Radar().cell_size(), ui::radar_t::large_cell_size(map.tipW, map.tipH, 0.75f, 8.0f));
  EXPECT_EQ(map.cellPixels, static_cast<std::int32_t>(Radar().cell_size()));
  // Going back must also restore the map's 5 pixels, because both modes draw from the same map.
  Radar().rebuild(2);
  EXPECT_EQ(map.cellPixels, 5);
}

TEST_F(RadarOnFloor, TheSmallAndTheLargeMapWithFourMarkersAndARipple) {
  tovrane::stratum::floor_t& floor = *rig_->system.floor.floor;
  // enter_room takes an index, so the room is found again by its rectangle.
  for (std::size_t room = 0; room < floor.roomRects.size(); ++room)
    if (floor.roomRects[room] == room_) tovrane::stratum::enter_room(floor, static_cast<std::int32_t>(room));
  tovrane::stratum::reveal_around(floor, {room_.right, room_.top + 1}, 2);  // a look into the corridor
  Marked(11, 1, 1, 1);
  Marked(12, 3, 3, 2);
  Marked(13, 7, 5, 1);
  Marked(14, 2, 2, 3);
  Radar().rebuild(2);
  Shot();  // the first draw pings
  // Gives the ripple an age of 0.5, partly faded and grown, before the small picture is taken.
  Radar().advance(Running(0.5));
  ASSERT_EQ(Radar().ripples().size(), 1u);
  const test_support::Picture small = Shot();
  // Nothing advances from here on, so the large picture shows the same ripple at the same age; the
  // checks below confirm that the mode change kept it.
  Radar().rebuild(3);
  Shot();
  const test_support::Picture large = Shot();
  ASSERT_EQ(Radar().ripples().size(), 1u);
  EXPECT_EQ(Radar().ripples().front().age, 0.5);
  EXPECT_TRUE(test_support::MatchesGolden(Stacked(small, large), "hud_radar.png", 8, 1.0 / 200));
}

}  // namespace hud_radar_test

namespace hud_radar_test {

TEST_F(RadarOnFloor, ConfiguredSizesThatAreNoPositiveNumbersTakeTheDefaults) {
  // Entry 73 is the small mode's cell size, 74 the share of the screen and 75 the limit of the
  // large mode. NaN, a negative and a huge number are expected to give way to 5, 0.75 and 8.
  WriteLoose("data/btConfig.dat",
             hud_test::BattleConfigBytes({{73, std::numeric_limits<double>::quiet_NaN()}, {74, -1.0}, {75, 1e30}}));
  // Drops the loaded configuration before the radar is made, so that its sizes come from the file
  // just written.
  tovrane::btconfig_unload();
  const std::shared_ptr<ui::radar_t> radar = ui::make_radar(*rig_->facade.impl);
  radar->rebuild(2);
  EXPECT_EQ(radar->cell_size(), 5.0f);
  radar->rebuild(3);
  const ROGUE::CRogueMap& map = *rig_->system.floor.floor->mapRef;
  EXPECT_EQ(radar->cell_size(), ui::radar_t::large_cell_size(map.tipW, map.tipH, 0.75f, 8.0f));
  // Usable values must get through: 6 for the small mode, and a share of 0.5 with a limit of 4 for
  // the large one.
  WriteLoose("data/btConfig.dat", hud_test::BattleConfigBytes({{73, 6.0}, {74, 0.5}, {75, 4.0}}));
  tovrane::btconfig_unload();
  // A second radar is made for the new entries, so nothing here relies on the first one picking
  // them up.
  const std::shared_ptr<ui::radar_t> configured = ui::make_radar(*rig_->facade.impl);
  configured->rebuild(2);
  EXPECT_EQ(configured->cell_size(), 6.0f);
  configured->rebuild(3);
  EXPECT_EQ(configured->cell_size(), ui::radar_t::large_cell_size(map.tipW, map.tipH, 0.5f, 4.0f));
}

}  // namespace hud_radar_test
