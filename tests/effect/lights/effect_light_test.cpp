// Effect lights: the swell, hold and fade of a light and its hand-over, driven by their own
// updates and by the effect table.
#include "effect/lights/effect_light.h"

#include <limits>

#include "effect/effect_device_fixture.h"

namespace {

using tovrane::efEffect::CAutoLight;
using tovrane::efEffect::CLight;
using tovrane::efEffect::LightList;

// Follows a light through swell, hold and fade. CreateLight makes two effects: the light, which
// turns its clock into a progress from 0 to 1 and that into range and attenuation, and a timer,
// which at swell + hold starts the light's fade by setting its flag, duration and clock. UpdateAt
// steps either one by hand, and a false result means that the effect is over. No table acts on
// that result, so a test that ends an effect this way deletes both objects itself.
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kLargest = std::numeric_limits<float>::max();

class EffectLightTest : public EffectRuntimeTest {
 protected:
  void SetUp() override {
    EffectRuntimeTest::SetUp();
    tovrane::efEffect::test::ResetLightList();
  }
  void TearDown() override {
    // Lights that a test left alive must be gone once the base has torn down. The reset after the
    // check keeps a failure here from spilling into the next test, as the list is shared.
    EffectRuntimeTest::TearDown();
    EXPECT_TRUE(LightList().empty());
    tovrane::efEffect::test::ResetLightList();
  }
  static CAutoLight* Create(const float radius, const double swell, const double hold, const double fade) {
    return tovrane::efEffect::CreateLight(D3DXVECTOR3(1.0f, 2.0f, 3.0f), kWhite, radius, swell, hold, fade);
  }
  // Runs one update of the effect with its clock set first, as the table would.
  static bool UpdateAt(tovrane::CEffect* effect, const double clock) {
    effect->clock = clock;
    return effect->Update(0.0);
  }
  // Dark means range 0 and a huge divisor in the attenuation formula, whatever the distance, so no
  // term is ever 0 in a division.
  static void ExpectDark(const CLight& light) {
    EXPECT_EQ(light.light.Range, 0.0f);
    EXPECT_EQ(light.light.Attenuation0, kLargest);
    EXPECT_EQ(light.light.Attenuation1, kLargest);
    EXPECT_EQ(light.light.Attenuation2, kLargest);
  }
};

TEST_F(EffectLightTest, CreationListsADarkPointLight) {
  CAutoLight* const timer = Create(2.0f, 0.5, 1.0, 0.25);
  ASSERT_EQ(LightList().size(), 1u);
  CLight* const light = timer->light;
  EXPECT_EQ(LightList()[0], light);
  EXPECT_EQ(light->light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(light->light.Diffuse.r, 1.0f);
  EXPECT_EQ(light->light.Position.z, 3.0f);
  EXPECT_EQ(light->light.Falloff, 1.0f);
  ExpectDark(*light);
  EXPECT_EQ(light->device_index, -1);
  EXPECT_EQ(light->clock, 0.0);
  // Swell 0.5 plus hold 1.0.
  EXPECT_EQ(timer->hand_over_time, 1.5);
  EXPECT_EQ(timer->fade_duration, 0.25);
  EXPECT_EQ(light->layer, 16);
  EXPECT_TRUE(light->flags & tovrane::EffectRegistered);
}

TEST_F(EffectLightTest, FullProgressOfRadiusTwo) {
  CLight* const light = Create(2.0f, 1.0, 1.0, 1.0)->light;
  ASSERT_TRUE(UpdateAt(light, 1.0));
  EXPECT_EQ(light->progress, 1.0f);
  // The range is radius x progress x pi squared: 2 x 1 x 9.869605 = 19.73921.
  EXPECT_EQ(light->light.Range, 19.73921f);
  EXPECT_EQ(light->light.Attenuation0, 1.0f);
  EXPECT_EQ(light->light.Attenuation1, 1.5707964f);
  EXPECT_EQ(light->light.Attenuation2, 1.5707964f);
}

TEST_F(EffectLightTest, ZeroSwellStaysDarkAndEndsAtTheUpdateAfterItsHandOver) {
  // With a swell of 0 the progress stays at 0 and does not jump to 1, so the light never shines.
  CAutoLight* const timer = Create(2.0f, 0.0, 0.5, 1.0);
  CLight* const light = timer->light;
  EXPECT_TRUE(UpdateAt(light, 0.3));
  EXPECT_EQ(light->progress, 0.0f);
  ExpectDark(*light);
  EXPECT_TRUE(UpdateAt(timer, 0.4));
  // The hand-over is due at 0.0 + 0.5. An update at 0.4 keeps the timer alive, and reaching 0.5
  // exactly is enough to end it.
  EXPECT_FALSE(UpdateAt(timer, 0.5));
  EXPECT_EQ(light->fade_flag, 1);
  EXPECT_EQ(light->fade_duration, 1.0);
  EXPECT_EQ(light->clock, 1.0);  // the whole fade
  EXPECT_FALSE(UpdateAt(light, 1.0 + 1e-3));
  ExpectDark(*light);
  delete timer;
  delete light;
}

TEST_F(EffectLightTest, ZeroHoldFadesFromFullBrightness) {
  CAutoLight* const timer = Create(2.0f, 0.5, 0.0, 1.0);
  CLight* const light = timer->light;
  ASSERT_TRUE(UpdateAt(light, 0.5));
  EXPECT_EQ(light->progress, 1.0f);
  // Also due at 0.5 + 0.0. The light stands at progress 1, so its fade starts at (1 - 1) x 1.0 =
  // 0.
  EXPECT_FALSE(UpdateAt(timer, 0.5));
  EXPECT_EQ(light->clock, 0.0);
  ASSERT_TRUE(UpdateAt(light, light->clock + 0.25));
  // A quarter of the fade of 1.0 is gone, which leaves 0.75 and a lit radius of 2 x 0.75 = 1.5.
  EXPECT_EQ(light->progress, 0.75f);
  EXPECT_FLOAT_EQ(light->light.Range, 1.5f * 9.869605f);
  delete timer;
  delete light;
}

TEST_F(EffectLightTest, HandOverFromHalfBrightnessLeavesHalfTheFade) {
  CAutoLight* const timer = Create(2.0f, 1.0, 0.0, 0.5);
  CLight* const light = timer->light;
  ASSERT_TRUE(UpdateAt(light, 0.5));
  EXPECT_FALSE(UpdateAt(timer, 1.0));
  // The light was last updated at progress 0.5, and that value counts although the timer is
  // already at 1.0: (1 - 0.5) x 0.5 = 0.25.
  EXPECT_EQ(light->clock, 0.25);
  delete timer;
  delete light;
}

TEST_F(EffectLightTest, ZeroFadeEndsAtTheUpdateAfterTheHandOver) {
  CAutoLight* const timer = Create(2.0f, 0.5, 0.5, 0.0);
  CLight* const light = timer->light;
  ASSERT_TRUE(UpdateAt(light, 0.5));
  EXPECT_FALSE(UpdateAt(timer, 1.0));
  EXPECT_EQ(light->clock, 0.0);
  EXPECT_FALSE(UpdateAt(light, 0.01));
  delete timer;
  delete light;
}

TEST_F(EffectLightTest, TheTableEndsBothAndTheListEmpties) {
  Create(2.0f, 0.1, 0.1, 0.1);
  tovrane::UpdateAllEffects(0.0);
  // Swell, hold and fade add up to 0.3 and ten frames to 0.5, so the loop runs out only if an
  // effect fails to end.
  for (int frame = 0; frame < 10 && !LightList().empty(); ++frame) tovrane::UpdateAllEffects(0.05);
  EXPECT_TRUE(LightList().empty());
  EXPECT_EQ(Table().LiveCount(16), 0);
}

TEST_F(EffectLightTest, TimerOutlivedByNothingItPointsTo) {
  CAutoLight* const timer = Create(2.0f, 0.1, 0.1, 0.1);
  // Destroying the light clears the timer's pointer. Without that, the hand-over due at 0.2 would
  // write into freed memory.
  delete timer->light;
  EXPECT_EQ(timer->light, nullptr);
  EXPECT_FALSE(UpdateAt(timer, 1.0));
  delete timer;
}

}  // namespace
