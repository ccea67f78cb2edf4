// The model holder over the skinned strip: "Bend" of 1.0 s and "Lift" shortened to 0.5 s.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/object_fixture.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "puppet/holders/model_holder.h"
#include "puppet/implement/implement.h"
#include "puppet/locaters/locater.h"

namespace model_holder_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

const string_t kBend("Bend");
const string_t kLift("lift");  // names compare without case

// Owns the holders a test makes and checks after the test that nothing outlives them. Tests get
// plain references from Holder(), so a holder lives until TearDown() unless the test makes it some
// other way.
class ModelHolder : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Moves the key at tick 30 to tick 15 in the text of the file before it is loaded. That one
    // replaced key is why anime_length(kLift) is 0.5 while kBend keeps 1.0.
    Model("strip.x", object_test::Replace(object_test::Fixture("skinned_strip.x"), "30; 3; 0.0, 1.0, 0.0",
                                          "15; 3; 0.0, 1.0, 0.0"));
  }
  void TearDown() override {
    // The holders must go first, since a holder still in the list would keep its model alive and
    // fail the two checks below. The device is torn down last, after the models that use it.
    holders_.clear();
    EXPECT_TRUE(LiveFieldMaps().empty());
    EXPECT_TRUE(LiveModels().empty());
    ObjectTest::TearDown();
  }

  // Passes the same variant to the load and to the holder. A failed load is reported but does not
  // stop the test, so a holder over a null model may come back. The reference stays valid when
  // later calls grow the vector, because the vector moves pointers and not the holders.
  model_t& Holder(bool option = false, std::int32_t variant = 0, const char16_t* name = u"strip") {
    CModel* const model = load_puppet_model(wstring_t(name), variant);
    EXPECT_NE(model, nullptr);
    holders_.push_back(std::make_unique<model_t>(model, option, variant));
    return *holders_.back();
  }
  // Reads the time from the controller's current track, so it shows what the object really plays
  // and not what the holder believes. The model must be loaded and have animations, as nothing
  // here is checked for null.
  static double Position(model_t& holder) {
    D3DObject* const object = holder.model()->object();
    D3DXTRACK_DESC desc{};
    object->controller->GetTrackDesc(object->current_track, &desc);
    return desc.Position;
  }
  // Builds the record of a candidate next animation without going through play(), so that
  // transition_time() can be asked about a switch that has not been made.
  static model_t::play_record_t Record(model_t& holder, const string_t& name) {
    const int index = holder.model()->object()->SetAnimationByName(name.c_str());
    return {index, holder.anime_length(name), 0, 0.0};
  }

  std::vector<std::unique_ptr<model_t>> holders_;
};

TEST_F(ModelHolder, LoadsAnIdleModelThatPlaysByName) {
  model_t& holder = Holder();
  ASSERT_TRUE(holder.model());
  EXPECT_EQ(holder.model()->flags & (CMODEL_VISIBLE | CMODEL_ANIMATE), 0);
  EXPECT_DOUBLE_EQ(holder.anime_length(kBend), 1.0);
  EXPECT_DOUBLE_EQ(holder.anime_length(kLift), 0.5);
  EXPECT_EQ(holder.anime_length(string_t("none")), 0.0);
  EXPECT_EQ(holder.turn_rate(), 5.0f);
  EXPECT_EQ(holder.frame_rate(), 60);
  ASSERT_TRUE(holder.play(kBend, NAN, true));
  EXPECT_TRUE(holder.playing);
  const int bend = holder.current_animation();
  // A refused play must leave everything as it was: the current index stays that of Bend and the
  // history keeps its single entry.
  EXPECT_FALSE(holder.play(string_t("none"), NAN, true));
  EXPECT_EQ(holder.current_animation(), bend);
  EXPECT_EQ(holder.history().size(), 1u);
  holder.update(0.25);
  EXPECT_NEAR(Position(holder), 0.25, 1e-6);
  holder.stop();
  EXPECT_FALSE(holder.playing);
  holder.update(0.25);
  EXPECT_NEAR(Position(holder), 0.25, 1e-6) << "a stopped model is not advanced";
}

TEST_F(ModelHolder, BlendsFollowThePlayedTime) {
  model_t& holder = Holder();
  ASSERT_TRUE(holder.play(kBend, NAN, true));
  // With 0.6 s of Bend played, the blend into Lift is 0.25 s. After the second play only 0.2 s
  // pass, and the blend comes out shorter, at 0.18 s.
  holder.update(0.6);
  EXPECT_DOUBLE_EQ(holder.transition_time(Record(holder, kLift)), 0.25);
  ASSERT_TRUE(holder.play(kBend, NAN, true));
  holder.update(0.2);
  EXPECT_NEAR(holder.transition_time(Record(holder, kBend)), 0.18, 1e-6);
}

TEST_F(ModelHolder, AnEarlySwitchRestoresTheAnimationBefore) {
  model_t& holder = Holder();
  ASSERT_TRUE(holder.play(kLift, NAN, true));
  // Taken while Lift is playing, because the index is compared after Bend has replaced it.
  const int lift = holder.current_animation();
  holder.update(0.3);
  ASSERT_TRUE(holder.play(kBend, NAN, true));
  holder.update(0.05);
  // This query also changes the object. Bend has run for just 0.05 s, so Lift, which was left at
  // 0.3 s, becomes the current set again to blend from. The two checks below therefore have to
  // follow this call.
  EXPECT_NEAR(holder.transition_time(Record(holder, kBend)), 0.18, 1e-6);
  EXPECT_EQ(holder.model()->object()->current_set, lift);
  EXPECT_NEAR(Position(holder), 0.3, 1e-6) << "at its 0.3 s pose";
}

TEST_F(ModelHolder, CountedPlaysTakeWholePeriodsFromTheStart) {
  model_t& holder = Holder();
  // A start of 2.5 s in a 1.0 s animation uses up two whole periods: 3 - 2 = 1 repeat is left, and
  // the track begins at the remaining 0.5 s.
  ASSERT_TRUE(holder.play_repeat(kBend, NAN, 2.5, 3));
  EXPECT_EQ(holder.repeats_left(), 1);
  EXPECT_NEAR(Position(holder), 0.5, 1e-6);
  EXPECT_TRUE(holder.playing);
  holder.update(0.3);
  EXPECT_TRUE(holder.playing) << Position(holder) << " " << holder.repeats_left();
  // The first step reached 0.5 + 0.3 = 0.8 s, inside the period. This one goes to 1.1 s, past its
  // end, and with no further repeat the holder stops.
  holder.update(0.3);
  EXPECT_FALSE(holder.playing) << "stops at the end of that period";

  // The same start with a count of 2 leaves 2 - 2 = 0 repeats, so there is nothing to play and the
  // pose is held at the end.
  ASSERT_TRUE(holder.play_repeat(kBend, NAN, 2.5, 2));
  EXPECT_EQ(holder.history().back().mode, D3DObjectHoldAtEnd);
  EXPECT_FALSE(holder.playing) << "stands at its end at once";

  ASSERT_TRUE(holder.play_repeat(kBend, NAN, 0.5, 2));
  EXPECT_EQ(holder.repeats_left(), 2);
  EXPECT_TRUE(holder.playing);
  // A start of 0.5 s contains no whole period, so both repeats were still there. 0.5 + 0.6 = 1.1 s
  // passes one end and takes one of them.
  holder.update(0.6);
  EXPECT_TRUE(holder.playing) << Position(holder) << " " << holder.repeats_left();
  EXPECT_EQ(holder.repeats_left(), 1);
  holder.update(0.8);
  EXPECT_TRUE(holder.playing) << "once more in full";
  // The last repeat needs a full period: the 0.8 s before were not enough, and 0.8 + 0.2 = 1.0 s
  // completes it.
  holder.update(0.2);
  EXPECT_FALSE(holder.playing);

  // The number of periods in 1e300 s does not fit a 32-bit count, and subtracting 1.0 from such a
  // double does not change it. The result therefore cannot come from a plain cast or from a loop
  // that takes off one period at a time.
  ASSERT_TRUE(holder.play_repeat(kBend, NAN, 1e300, 5)) << "a huge start takes its periods at once";
  EXPECT_FALSE(holder.playing);
}

TEST_F(ModelHolder, RangedPlaysStartInsideThePeriod) {
  model_t& holder = Holder();
  // The start wraps by the length of the animation: 2.5 s less two periods of 1.0 s leaves 0.5 s.
  ASSERT_TRUE(holder.play_range(kBend, NAN, 2.5));
  EXPECT_NEAR(Position(holder), 0.5, 1e-6);
}

TEST_F(ModelHolder, TurnsEaseIntoTheFacingAndSettle) {
  model_t& holder = Holder();
  holder.update(1.0 / 60);
  EXPECT_EQ(holder.smoothed_direction(), 0.0f);
  holder.facing = std::numbers::pi_v<float> / 2;
  holder.update(1.0 / 60);
  // One frame covers turn_rate() / frame_rate() of the remaining angle: 1.5708 * 5 / 60 = 0.1309.
  EXPECT_NEAR(holder.smoothed_direction(), 0.1309, 1e-3);
  EXPECT_EQ(holder.displayed_direction(), holder.smoothed_direction());
  int steps = 0;
  // Easing by a fraction of the rest would approach the facing without meeting it, so the exact
  // comparison proves that the holder finally lands on it. The limit of 1000 steps turns a turn
  // that does not settle into a failure instead of an endless loop.
  while (holder.displayed_direction() != holder.facing && steps < 1000) {
    holder.update(1.0 / 60);
    ++steps;
  }
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(holder.smoothed_direction(), holder.facing);
  // The snap is asked for before the facing changes and takes effect in the next update, which
  // reaches 1.0 in one step without easing.
  holder.snap_direction();
  holder.facing = 1.0f;
  holder.update(1.0 / 60);
  EXPECT_EQ(holder.displayed_direction(), 1.0f);
}

void ExpectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

TEST_F(ModelHolder, PlacingBuildsTheWorldMatrixWithTiltAboutThePivot) {
  model_t& holder = Holder();
  const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
  const float pi = std::numbers::pi_v<float>;
  D3DXMATRIX scaling, turn, move, lift, drop, expected;
  // The first extent scales both x and z, the second scales y.
  D3DXMatrixScaling(&scaling, 2.0f, 3.0f, 2.0f);
  D3DXMatrixTranslation(&move, 1.0f, 2.0f, 3.0f);

  holder.place(nullptr, at, D3DXVECTOR2(2.0f, 3.0f), 0.0f, 0.5f, 0.0f, 0xFF000000u);
  // A facing of 0 still gives a yaw of pi. D3DX matrices act on row vectors, so the product below
  // scales first, then turns, then moves.
  D3DXMatrixRotationYawPitchRoll(&turn, pi, 0.0f, 0.0f);
  expected = scaling * turn * move;
  ExpectMatrix(holder.model()->transform, expected);

  // With NAN in place of the pivot, the tilt of 0.4 turns about the model's own origin, and no
  // extra translations appear in the product.
  holder.place(nullptr, at, D3DXVECTOR2(2.0f, 3.0f), 0.4f, NAN, 0.0f, 0xFF000000u);
  D3DXMatrixRotationYawPitchRoll(&turn, pi, 0.4f, 0.0f);
  expected = scaling * turn * move;
  ExpectMatrix(holder.model()->transform, expected);

  holder.place(nullptr, at, D3DXVECTOR2(2.0f, 3.0f), 0.4f, 0.5f, 0.0f, 0xFF000000u);
  // The pivot counts in units of the height: 0.5 * 3.0 = 1.5. Moving up by 1.5 before the turn and
  // down by 1.5 after it keeps the point at y = -1.5 fixed while the model tilts.
  D3DXMatrixTranslation(&lift, 0.0f, 1.5f, 0.0f);
  D3DXMatrixTranslation(&drop, 0.0f, -1.5f, 0.0f);
  expected = scaling * lift * turn * drop * move;
  ExpectMatrix(holder.model()->transform, expected);

  // A marker that a rebuild would overwrite. It survives because the arguments below equal those
  // of the last placing, so a matrix edited by hand stays until a placement differs.
  holder.model()->transform._11 = 42.0f;
  holder.place(nullptr, at, D3DXVECTOR2(2.0f, 3.0f), 0.4f, 0.5f, 0.0f, 0xFF000000u);
  EXPECT_EQ(holder.model()->transform._11, 42.0f) << "an unchanged placement builds nothing";
}

TEST_F(ModelHolder, OneAlphaChangeIsAppliedOnceForAllHoldersOfAMesh) {
  Model("cube.x", object_test::Fixture("cube.x"));  // without animation, models share the mesh
  model_t& first = Holder(false, 0, u"cube");
  model_t& second = Holder(false, 0, u"cube");
  // The rest of the test rests on this sharing: an alpha set through one holder shows on the mesh
  // of the other.
  ASSERT_EQ(first.model()->object(), second.model()->object());
  D3DMesh* const container = FirstContainer(first.model()->object());
  ASSERT_TRUE(container);
  // Both holders get the same colour before either applies it. The alpha is its top byte, 0x80,
  // which is 128.
  for (model_t* holder : {&first, &second})
    holder->place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.0f, 0.0f, 0.0f, 0x80FFFFFFu);
  first.set_alpha(nullptr);
  EXPECT_EQ(container->vertex_alpha, 128u);
  container->vertex_alpha = 7;  // a second application would overwrite it
  second.set_alpha(nullptr);
  EXPECT_EQ(container->vertex_alpha, 7u);
  // A new alpha of 0xFF counts as a change, so the next set_alpha() writes again and replaces the
  // 7 with 255.
  second.place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu);
  second.set_alpha(nullptr);
  EXPECT_EQ(container->vertex_alpha, 255u);
}

TEST_F(ModelHolder, LightsGoOffAroundTheDrawingWhileARequestLives) {
  model_t& holder = Holder();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // One light is off between two that are on, so that restoring the saved states can be told from
  // simply switching all three on.
  device->LightEnable(0, TRUE);
  device->LightEnable(1, FALSE);
  device->LightEnable(2, TRUE);
  holder.switch_lights(true);
  BOOL on = FALSE;
  device->GetLightEnable(0, &on);
  EXPECT_TRUE(on) << "no request";
  // The request is the lifetime of this pointer. The holder must not own it, or the reset()
  // further down could not end the request.
  auto request = std::make_shared<int>(0);
  holder.add_lights_off(request);
  holder.switch_lights(true);
  device->GetLightEnable(0, &on);
  EXPECT_FALSE(on);
  device->GetLightEnable(2, &on);
  EXPECT_FALSE(on);
  holder.switch_lights(false);
  device->GetLightEnable(0, &on);
  EXPECT_TRUE(on);
  device->GetLightEnable(1, &on);
  EXPECT_FALSE(on);
  device->GetLightEnable(2, &on);
  EXPECT_TRUE(on);
  request.reset();
  holder.switch_lights(true);
  device->GetLightEnable(0, &on);
  EXPECT_TRUE(on) << "the request ended";
}

TEST_F(ModelHolder, LoadsGoThroughTheBattlesStorageOrATemporaryMap) {
  // The test holds the owning pointer. Publishing does not keep the storage alive, which is why
  // get_load_accelerator() comes back empty after the reset() below.
  auto storage = std::make_shared<load_accelerator_storage_t>();
  publish_load_accelerator(storage);
  Model("cube.x", object_test::Fixture("cube.x"));
  model_t& shared = Holder(false, 0, u"cube");
  ASSERT_TRUE(storage->loader);
  EXPECT_FALSE(storage->used);
  EXPECT_EQ(storage->loader->model(), nullptr) << "emptied after the load";
  model_t& own = Holder(true, 1, u"cube");
  EXPECT_NE(own.model()->object(), shared.model()->object()) << "variant 1 has its own mesh";
  EXPECT_EQ(own.turn_rate(), 10.0f);
  storage.reset();
  EXPECT_FALSE(get_load_accelerator());
  // Loaded without the storage, yet the mesh is the same one, since the first holder still keeps
  // it alive.
  model_t& alone = Holder(false, 0, u"cube");
  EXPECT_EQ(alone.model()->object(), shared.model()->object());
  EXPECT_EQ(LiveFieldMaps().size(), 0u) << "the temporary map is gone";
  EXPECT_EQ(load_puppet_model(wstring_t(u"missing"), 0), nullptr);
}

TEST_F(ModelHolder, MadeHoldersHookTheModelAndFindPoints) {
  // An invented address that serves as an identity to compare with draw_user. Nothing is drawn in
  // this test, so it must not come to be dereferenced.
  implement_t* const implement = reinterpret_cast<implement_t*>(0x10);
  std::unique_ptr<holder_t> holder = make_holder('M', wstring_t(u"strip"), false, 0, 0, implement);
  auto* const model = dynamic_cast<model_t*>(holder.get());
  ASSERT_TRUE(model && model->model());
  EXPECT_EQ(model->model()->draw_hook, &implement_t::model_render_callback);
  EXPECT_EQ(model->model()->draw_user, implement);
  const auto owner = std::make_shared<int>(0);
  std::unique_ptr<locater_t> locater = holder->get_locater(owner, "bone1");
  ASSERT_TRUE(locater);
  EXPECT_FALSE(holder->get_locater(owner, "tail"));
  // The holder goes before the locater on purpose, to show that the point can still be read
  // without it.
  holder.reset();
  EXPECT_TRUE(locater->position()) << "the locater keeps the model alive";
  locater.reset();
  EXPECT_EQ(make_holder('S', wstring_t(u"strip"), false, 0, 0, implement)->frame_rate(), 0);

  // A holder without a model has to take every call below: questions answer false, 0.0 or null,
  // and update() and place() do nothing that needs a model.
  model_t empty(nullptr, false, 0);
  EXPECT_FALSE(empty.play(kBend, NAN, true));
  EXPECT_EQ(empty.anime_length(kBend), 0.0);
  EXPECT_FALSE(empty.get_locater(owner, "bone1"));
  empty.update(0.1);
  empty.place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu);
}

}  // namespace

}  // namespace model_holder_test
