// Unit shapes and the figures made of them: opacity bytes, tilt, bobbing, the render step's
// changes, empty figures, draw priorities, missing sprites and animations, and the radar.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "../actor/actor_fixture.h"
#include "app/shell_state.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/shapes/shapes.h"
#include "core/scene3d/render_state.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/log.h"

namespace shapes_test {

using tovrane::Interface::actorinf_t;
using tovrane::Interface::find_actorinf;
using tovrane::Interface::interface_t;
using tovrane::Interface::model_shape_t;
using tovrane::Interface::puppet_ex;
using tovrane::Interface::shape_t;
using tovrane::Interface::sprite_shape_t;

// Checks how figures on the screen are built, placed, animated and drawn, from the look record
// down to what the sprite, model or device receives. Most tests write look records first, then
// build a facade, then make a shape directly or a whole figure through Figure, because lookups
// read the records written before. The recording shapes stand at the two ends: one notes what a
// figure tells its shape, the other counts what a shape tells its model. Screen rectangle, screen
// scale and log switch are shared by the whole program, so the fixture saves and restores them
// around each test.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// A shape that writes down the positions it is given.
class RecordingShape : public shape_t {
 public:
  void set_position(float x, float y) override { positions.emplace_back(x, y); }
  void set_scale(float s) override { scales.push_back(s); }
  void set_alpha(double a) override { alphas.push_back(a); }
  std::vector<std::pair<float, float>> positions;
  std::vector<float> scales;
  std::vector<double> alphas;
};

// A model shape over an empty model that counts what its render step hands the model.
class RecordingModelShape : public model_shape_t {
 public:
  // The shape gets a real but empty model, so its render step runs as for a loaded one, while the
  // overrides below count the calls in place of the base class's work.
  explicit RecordingModelShape(const actorinf_t& record) : model_shape_t(new tovrane::CModel(), record, 0) {}
  int worlds = 0, alphas = 0, refreshes = 0;

 protected:
  void give_world(const D3DXMATRIX&) override { ++worlds; }
  void give_alpha(std::int32_t) override { ++alphas; }
  void refresh() override { ++refreshes; }
};

class ShapesTest : public actor_fixture::ActorTest {
 protected:
  // The base fixture is set up first and torn down last, so the saved values are put back while it
  // is still in place. A test may therefore change the rectangle or the scale freely, even if one
  // of its assertions ends it early.
  void SetUp() override {
    ActorTest::SetUp();
    saved_rect_ = tovrane::ShellGlobals().ScreenRect;
    saved_scale_ = tovrane::ShellState().screen_scale;
    saved_switch_ = GetLogSwitch();
    SetLogSwitch(1);  // what the figures log is read
  }
  void TearDown() override {
    tovrane::ShellGlobals().ScreenRect = saved_rect_;
    tovrane::ShellState().screen_scale = saved_scale_;
    SetLogSwitch(saved_switch_);
    ActorTest::TearDown();
  }

  // The lancer (1), the walker (2) and the missing sprite (3) with the looks below: 4 an
  // effect, 5 an unknown kind, 6 a floating walker, 7 a lancer whose model lacks its standing
  // animation, 8 a lancer marked as variant.
  void WriteShapeLooks() {
    // The byte at offset 128 is the first flag byte, where 0x04 makes a figure float; the same bit
    // in the next byte, at 129, marks the variant. Looks 6 and 8 differ from plain ones by these
    // bits, so mixing up the two bytes shows in the tests.
    test_support::FldRecord floating = actor_fixture::LookRecord(6, 'S', 1);
    floating.Set(128, std::uint8_t{0x04});
    test_support::FldRecord variant = actor_fixture::LookRecord(8, 'M', 0, "lancer");
    variant.Set(129, std::uint8_t{0x04});
    WriteLooks({actor_fixture::LookRecord(4, 'E', 1), actor_fixture::LookRecord(5, 'X', 1), floating,
                actor_fixture::LookRecord(7, 'M', 0, "nostand"), variant});
  }

  // Goes through load_puppet, as opposed to make_shape, so the figure's placement, shape and radar
  // handling all take part. The result is null both when nothing was loaded and when the loaded
  // puppet is not a puppet_ex. Passing with_3d as false withholds the 3D scene, which a model look
  // cannot do without.
  static std::shared_ptr<puppet_ex> Figure(interface_t& facade, std::int32_t race, bool with_3d = true) {
    auto& rig_core = *facade.core;
    return std::dynamic_pointer_cast<puppet_ex>(interface_t::load_puppet(
        rig_core, with_3d ? facade.scene3d : nullptr, &facade, tovrane::gameid::RACE_ID{race}, 0,
        D3DXVECTOR2(100.0f, 200.0f), 1.0f, 0, 1.0));
  }

 private:
  RECT saved_rect_{};
  double saved_scale_ = 1.0;
  int saved_switch_ = 1;
};

TEST_F(ShapesTest, OpacityBecomesARoundedClampedByteOnBothShapes) {
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);
  sprite_shape_t sprite(*find_actorinf(2), tovrane::Interface::shape_sprite_priority);
  ASSERT_NE(sprite.sprite(), nullptr);
  // The low 24 bits get a recognisable colour and the top byte starts at 0. An opacity that
  // overwrote more than the top byte would lose 0x123456.
  sprite.sprite()->colour = 0x00123456u;
  model_shape_t model(nullptr, *find_actorinf(1), 0);
  // Opacity is limited to 0..1 and scaled by 255 with rounding: 0.5 gives 127.5 and so 128, where
  // cutting off would give 127. The values -0.2 and 1.5 end at 0 and 255 instead of wrapping round
  // in the byte.
  const std::pair<double, std::uint32_t> cases[] = {{1.0, 255}, {-0.2, 0}, {1.5, 255}, {0.5, 128}};
  for (const auto& [opacity, byte] : cases) {
    sprite.set_alpha(opacity);
    model.set_alpha(opacity);
    EXPECT_EQ(sprite.sprite()->colour, byte << 24 | 0x123456u) << opacity;
    EXPECT_EQ(model.alpha, static_cast<std::int32_t>(byte)) << opacity;
  }
}

TEST_F(ShapesTest, AModelLeansBackLessTowardsTheBottomOfTheScreen) {
  WriteShapeLooks();
  model_shape_t model(nullptr, *find_actorinf(1), 0);
  // The rectangle's top is 40, not 0, so the tilt must be measured from the rectangle's own edge:
  // y 40 is the top with 35 degrees of lean, y 760 the bottom with 5.
  tovrane::ShellGlobals().ScreenRect = RECT{0, 40, 1280, 760};
  model.set_position(10.0f, 40.0f);
  EXPECT_NEAR(model.tilt, -35.0f * kDegree, 1e-6f);
  model.set_position(10.0f, 760.0f);
  EXPECT_NEAR(model.tilt, -5.0f * kDegree, 1e-6f);
  EXPECT_EQ(model.x, 10.0f);
  EXPECT_EQ(model.y, 760.0f);
  // With top and bottom both at 40 the height is 0, so a share of the height cannot be computed by
  // division. The tilt must come out as the bottom's 5 degrees, not as NaN.
  tovrane::ShellGlobals().ScreenRect = RECT{0, 40, 1280, 40};
  model.set_position(10.0f, 40.0f);
  EXPECT_NEAR(model.tilt, -5.0f * kDegree, 1e-6f);
}

TEST_F(ShapesTest, AFigureBobsFivePixelsAtTwoRadiansASecond) {
  tovrane::ShellState().screen_scale = 1.5;
  auto shape = std::make_shared<RecordingShape>();
  puppet_ex figure(shape, D3DXVECTOR2(30.0f, 50.0f), 2.0f, 0.25);
  // The constructor already hands the shape its position, scale and opacity once each, before any
  // advance. The counts further down start from this one position.
  ASSERT_EQ(shape->positions.size(), 1u);
  EXPECT_EQ(shape->scales, std::vector<float>{2.0f});
  EXPECT_EQ(shape->alphas, std::vector<double>{0.25});
  tovrane::advancer::state_t stopped;
  stopped.delta = 0.5;
  figure.advance(stopped);  // a scene that does not run does not bob
  EXPECT_EQ(shape->positions.size(), 1u);
  tovrane::advancer::state_t frame;
  frame.running = true;
  frame.delta = 0.5;
  figure.advance(frame);
  ASSERT_EQ(shape->positions.size(), 2u);
  EXPECT_EQ(shape->positions[1].first, 30.0f);
  // Half a second at two radians a second is a phase of 1.0. The offset is cos(1.0) x 5 x 1.5,
  // about 4.05, so y goes from 50 to about 54.05 while x stays at 30. The screen scale stretches
  // the bobbing but not the anchor.
  EXPECT_FLOAT_EQ(shape->positions[1].second, static_cast<float>(50.0 + std::cos(1.0) * 5.0 * 1.5));
}

TEST_F(ShapesTest, TheRenderStepHandsTheModelOnlyWhatChanged) {
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  ASSERT_NE(device, nullptr);
  D3DXMATRIX view, projection, world;
  const D3DXVECTOR3 eye(0.0f, 20.0f, -40.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 16.0f / 9.0f, 1.0f, 500.0f);
  // The world transform is a translation and not the identity, so the comparison after the first
  // render step can tell a restored transform from one that was merely reset.
  D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_WORLD, &world);

  RecordingModelShape model(*find_actorinf(1));
  model.set_position(160.0f, 90.0f);
  model.set_scale(1.0f);
  const tovrane::render::state_t state{};
  // (world matrices, alphas, updates) handed to the model so far, after one more render step.
  const auto step = [&model, &state]() {
    // The counters are never cleared between steps, so each expected triple is a running total. A
    // number that stays the same from one triple to the next means that step handed nothing of
    // that sort to the model.
    model.render(state);
    return std::array<int, 3>{model.worlds, model.alphas, model.refreshes};
  };
  // The first step places the model and refreshes it once. No opacity is handed over, since none
  // has been set yet.
  EXPECT_EQ(step(), (std::array<int, 3>{1, 0, 1}));
  D3DXMATRIX after;
  device->GetTransform(D3DTS_WORLD, &after);
  EXPECT_EQ(after, world);  // the device's world transform is put back

  EXPECT_EQ(step(), (std::array<int, 3>{1, 0, 1}));  // nothing changed
  model.set_alpha(0.5);
  EXPECT_EQ(step(), (std::array<int, 3>{1, 1, 2}));
  EXPECT_EQ(model.applied_alpha, 128);
  model.set_scale(2.0f);
  // A new scale changes the world matrix alone: worlds goes from 1 to 2, alphas stays at 1, and
  // the model is refreshed once more. Had the step forgotten which opacity it last applied, alphas
  // would rise too.
  EXPECT_EQ(step(), (std::array<int, 3>{2, 1, 3}));
}

TEST_F(ShapesTest, AViewWithoutInverseLeavesTheModelWhereItWas) {
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  ASSERT_NE(device, nullptr);
  D3DXMATRIX view, flat;
  D3DXMatrixIdentity(&view);
  D3DXMatrixScaling(&flat, 1.0f, 1.0f, 0.0f);  // a projection that flattens depth has no inverse
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &flat);

  RecordingModelShape model(*find_actorinf(1));
  model.set_position(160.0f, 90.0f);
  model.set_alpha(0.5);
  model.render(tovrane::render::state_t{});
  // Finding the model's place from a screen position needs the inverse of view and projection.
  // Without one no world matrix is handed over, yet the opacity does not depend on it and still
  // causes one refresh.
  EXPECT_EQ(model.worlds, 0);
  EXPECT_EQ(model.alphas, 1);  // the opacity still applies
  EXPECT_EQ(model.refreshes, 1);
}

TEST_F(ShapesTest, LooksWithoutAFigureGiveNothingAndLogNothing) {
  WriteShapeLooks();
  Facade();
  auto& facade = rig_->facade;
  // The capture starts after the facade is built, so messages from setting it up cannot spoil the
  // check for an empty log.
  platform::test::DebugOutputCapture log;
  // Race 99 has no look record at all, 4 is an effect and 5 an unknown kind. The checks after the
  // loop use a model look without a 3D scene, and make_shape called directly, so both ways in must
  // give null.
  for (const std::int32_t race : {99, 4, 5}) EXPECT_EQ(Figure(facade, race), nullptr) << race;
  EXPECT_EQ(Figure(facade, 1, false), nullptr);
  EXPECT_EQ(tovrane::Interface::make_shape(*facade.core, nullptr, *find_actorinf(1), 0), nullptr);
  EXPECT_EQ(tovrane::Interface::make_shape(*facade.core, facade.scene3d, *find_actorinf(4), 0), nullptr);
  EXPECT_EQ(log.Text(), u"");
}

TEST_F(ShapesTest, SpriteShapesDrawAtTheirOwnPriorities) {
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);
  auto& facade = rig_->facade;
  // The counter is shared and not reset here, so the test compares it before and after. It checks
  // that making the shape moved the counter, not by how much.
  const auto changes = tovrane::draw::kind_t::change_count;
  auto made = std::dynamic_pointer_cast<sprite_shape_t>(
      tovrane::Interface::make_shape(*facade.core, facade.scene3d, *find_actorinf(2), 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->priority(), static_cast<std::int32_t>(0x7FFF8006));
  EXPECT_EQ(made->depth(), 1.0f);
  EXPECT_NE(tovrane::draw::kind_t::change_count, changes);
  EXPECT_NEAR(made->base_scale(), 8.0f * 0.575f, 1e-6f);

  const std::shared_ptr<puppet_ex> figure = Figure(facade, 2);
  ASSERT_NE(figure, nullptr);
  auto* const shape = dynamic_cast<sprite_shape_t*>(figure->shape.get());
  ASSERT_NE(shape, nullptr);
  // The shape inside a figure ends up at 0x7FFF8011, while the one made directly above has
  // 0x7FFF8006. Priorities therefore depend on which way the shape was made.
  EXPECT_EQ(shape->priority(), static_cast<std::int32_t>(0x7FFF8011));
  ASSERT_NE(shape->sprite(), nullptr);
  EXPECT_EQ(shape->sprite()->colour >> 24, 255u);
  EXPECT_EQ(shape->sprite()->filter, 2);
}

TEST_F(ShapesTest, AMissingSpriteGivesAShapeThatDoesNothing) {
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);
  // The look record exists but its sprite does not, so the shape is built with a null sprite. The
  // calls that follow have no expectations of their own: the test passes when none of them touches
  // the missing sprite.
  sprite_shape_t shape(*find_actorinf(3), tovrane::Interface::shape_sprite_priority);
  EXPECT_EQ(shape.sprite(), nullptr);
  shape.set_position(1.0f, 2.0f);
  shape.set_scale(2.0f);
  shape.set_alpha(0.5);
  shape.draw(tovrane::draw::state_t{});
}

TEST_F(ShapesTest, AModelWithoutItsStandingAnimationLogsItAndMoves) {
  {
    std::ifstream in(program() / "mesh/enemy/lancer.x", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::string stand = "AnimationSet STAND {";
    // The model file is text, so the animation set can be renamed by replacing its header, even
    // though the new name is one letter shorter. The assertion stops the test if the source model
    // no longer holds that header, since replace with npos would throw.
    const std::size_t at = body.find(stand);
    ASSERT_NE(at, std::string::npos);
    body.replace(at, stand.size(), "AnimationSet IDLE {");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the figure loads it.
    std::ofstream(program() / "mesh/enemy/nostand.x", std::ios::binary) << body;
  }
  WriteShapeLooks();
  Facade(presentation_rig::rig_t::form_t::full);  // models load with a device
  auto& facade = rig_->facade;
  platform::test::DebugOutputCapture log;
  const std::shared_ptr<puppet_ex> figure = Figure(facade, 7);
  ASSERT_NE(figure, nullptr);
  auto* const shape = dynamic_cast<model_shape_t*>(figure->shape.get());
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->model, nullptr);
  const std::u16string text = log.Text();
  EXPECT_NE(text.find(u"D3DObject::SetAnimation: E_FAIL \""), std::u16string::npos) << text.size();
  EXPECT_NE(text.find(u":STAND\""), std::u16string::npos);
  EXPECT_EQ(text.find(u":MOVE\""), std::u16string::npos);
  const std::size_t first = text.find(u"D3DObject::SetAnimation");
  // A second search from just past the first hit proves that the message was logged a single time.
  // Together with the absent MOVE this means STAND was the one animation whose setting failed.
  EXPECT_EQ(text.find(u"D3DObject::SetAnimation", first + 1), std::u16string::npos) << platform::Utf16ToUtf8(text);
  EXPECT_EQ(shape->model->flags & tovrane::CMODEL_ANIMATE, 0);
}

TEST_F(ShapesTest, AModelFigureShowsTheRadarInModeOneWhileItLives) {
  WriteShapeLooks();
  Facade();
  auto& facade = rig_->facade;
  tovrane::Interface::radar_t* const radar = facade.impl->cockpit->radar.get();
  ASSERT_NE(radar, nullptr);
  // The radar is put into mode 2 before the recorder exists, so the list of calls holds just the
  // two rebuilds caused by the figure: to mode 1 when it is made, and back to 2 when its last
  // reference goes.
  radar->rebuild(2);
  tovrane::Interface::test::RecordCockpitCalls calls;
  std::shared_ptr<puppet_ex> figure = Figure(facade, 1);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(radar->mode(), 1);
  figure.reset();
  EXPECT_EQ(radar->mode(), 2);
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"radar rebuild 1", "radar rebuild 2"}));

  // When the radar is already in mode 1, neither making nor destroying the figure may rebuild it.
  // The recorder is cleared after the manual rebuild, which would otherwise be counted.
  radar->rebuild(1);
  calls.calls.clear();
  figure = Figure(facade, 1);
  figure.reset();
  EXPECT_TRUE(calls.calls.empty());

  radar->rebuild(2);
  calls.calls.clear();
  const std::shared_ptr<tovrane::Interface::puppet_t> without_facade = interface_t::load_puppet(
      *facade.core, facade.scene3d, nullptr, tovrane::gameid::RACE_ID{1}, 0, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 0, 1.0);
  ASSERT_NE(without_facade, nullptr);
  EXPECT_TRUE(calls.calls.empty());
}

TEST_F(ShapesTest, APlacedFigureStandsAtItsAnchorAndFloatsWhenItsLookDoes) {
  test_support::FldRecord anchored = actor_fixture::LookRecord(9, 'S', 1);
  anchored.Set(64, 2.0f).Set(112, 0.5f).Set(116, -1.0f).Set(120, 3.0f);
  test_support::FldRecord floating = anchored;
  // The copy keeps the anchors and sizes and changes its id to 10 and the floating bit, so a
  // difference between the two figures can come from that bit alone.
  floating.Set(0, 10).Set(128, std::uint8_t{0x04});
  WriteLooks({anchored, floating});
  Facade(presentation_rig::rig_t::form_t::full);
  auto& facade = rig_->facade;
  tovrane::ShellState().screen_scale = 0.5;
  tovrane::ShellGlobals().ScreenRect = RECT{8, 4, 648, 364};
  // placed size 1.0 x 0.5 x 2 x 3 = 3
  const std::shared_ptr<puppet_ex> still = Figure(facade, 9);
  ASSERT_NE(still, nullptr);
  // Each coordinate is the given position times the screen scale, plus the rectangle's corner,
  // plus the anchor times the placed size of 3. That is 50 + 8 + 0.5 x 3 = 59.5 across and 100 + 4
  // - 1 x 3 = 101 down.
  EXPECT_EQ(still->x, 100.0f * 0.5f + 8.0f + 1.5f);
  EXPECT_EQ(still->y, 200.0f * 0.5f + 4.0f - 3.0f);
  auto* const shape = dynamic_cast<sprite_shape_t*>(still->shape.get());
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->sprite(), nullptr);
  EXPECT_FLOAT_EQ(shape->sprite()->scale.x, 3.0f * 2.0f * 0.575f);
  EXPECT_EQ(shape->sprite()->position.y, still->y);

  const std::shared_ptr<puppet_ex> bobbing = Figure(facade, 10);
  ASSERT_NE(bobbing, nullptr);
  // Both figures live through the same half second. The phase of the floating one reaches 2 x 0.5
  // = 1.0, while the other keeps 0 and so stays at its anchor.
  rig_->step(0.5);
  EXPECT_EQ(still->phase, 0.0);
  EXPECT_DOUBLE_EQ(bobbing->phase, 1.0);
}

TEST_F(ShapesTest, TheVariantFlagComesFromTheActorsLook) {
  WriteShapeLooks();
  Facade();
  auto& facade = rig_->facade;
  Add(11, 1, 2, 2);
  Add(12, 8, 5, 5);
  EXPECT_FALSE(facade.actor_variant_flag(tovrane::gameid::UNIT_ID{11}));
  EXPECT_TRUE(facade.actor_variant_flag(tovrane::gameid::UNIT_ID{12}));
  // Unit 13 was never added, so a unit without an actor answers false instead of failing.
  EXPECT_FALSE(facade.actor_variant_flag(tovrane::gameid::UNIT_ID{13}));
}

}  // namespace shapes_test
