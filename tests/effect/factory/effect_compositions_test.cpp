// The factory's own compositions with recording pieces: the repeated burst, the charge rings by
// variant, the fire breaths, the burning ground run ahead, the combo coloured by value and the
// enchantment with its optional stat-up column.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/factory/factory_fixture.h"

namespace {
using tovrane::CreateEffectById;

// The delays of the sounds waiting in the table.
std::vector<double> WaitingSoundDelays() {
  // A waiting effect has a negative clock, so the delay is the clock negated: -0.05 gives 0.05.
  // The delays come out in table order, and effects of other classes are skipped by the cast.
  std::vector<double> delays;
  for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    if (dynamic_cast<tovrane::CSoundEffect*>(effect) != nullptr) delays.push_back(-effect->clock);
  }
  return delays;
}

TEST_F(FactoryTest, TheRepeatedBurstRunsTruncatedValueTimesAtRandomOffsetsLater) {
  Record({"efEffect::MakeParticles_154"});
  tovrane::EffectRequest request = Request(154);
  request.scale = 2.0f;
  request.SetValue(3.7f);
  EXPECT_EQ(CreateEffectById(request), nullptr);
  // An ASSERT, because the lines below index the calls and must not run when one is missing. The
  // value 3.7 is cut to 3 runs.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].request.position, request.position);
  EXPECT_EQ(calls[0].request.start, 0.0);
  for (std::size_t k = 0; k < 3; ++k) {
    // The maker does not see the caller's 3.7: each run gets a request of its own with value 90
    // and extra 3.
    EXPECT_FLOAT_EQ(calls[k].request.ValueAsFloat(), 90.0f);
    EXPECT_FLOAT_EQ(calls[k].request.extra, 3.0f);
    // The runs start at 0, -0.05 and -0.1, so each waits 0.05 longer than the one before.
    EXPECT_DOUBLE_EQ(calls[k].request.start, -0.05 * static_cast<double>(k));
    // At scale 2 the offset stays within 1 either way in x and within 2 in y, and z is untouched.
    // The first run sits exactly at the request's position, as checked above, so its zero offset
    // passes too.
    const D3DXVECTOR3 offset = calls[k].request.position - request.position;
    EXPECT_GE(offset.x, -1.0f);
    EXPECT_LT(offset.x, 1.0f);
    EXPECT_GE(offset.y, -2.0f);
    EXPECT_LT(offset.y, 2.0f);
    EXPECT_EQ(offset.z, 0.0f);
    EXPECT_EQ(calls[k].args.position, calls[k].request.position);
  }
  // Two different positions show that the offset is drawn anew for each later run.
  EXPECT_NE(calls[1].request.position, calls[2].request.position);
  // The first sound at once, the others with the bursts' delays.
  ASSERT_EQ(events.size(), 4u);
  // Three makes and one sound give the four events. The sound stands at index 1, right after the
  // first make and before the other two.
  EXPECT_NE(events[1].find("sb024"), std::string::npos);
  const std::vector<double> delays = WaitingSoundDelays();
  ASSERT_EQ(delays.size(), 2u);
  EXPECT_DOUBLE_EQ(delays[0], 0.05);
  EXPECT_DOUBLE_EQ(delays[1], 0.1);
}

TEST_F(FactoryTest, TheRepeatedBurstRunsOnceBelowTwoAndForNoNumber) {
  Record({"efEffect::MakeParticles_154"});
  // 1.9 is cut to 1, while 0, a negative value and NaN are raised to one run, so the burst is
  // never empty.
  for (const float value : {1.9f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    calls.clear();
    tovrane::EffectRequest request = Request(154);
    request.SetValue(value);
    CreateEffectById(request);
    EXPECT_EQ(calls.size(), 1u) << value;
  }
  // A huge count is bounded.
  calls.clear();
  tovrane::EffectRequest request = Request(154);
  request.SetValue(1e30f);
  CreateEffectById(request);
  EXPECT_EQ(calls.size(), 256u);
}

TEST_F(FactoryTest, TheChargeRingsTakeThePaletteColourOfTheVariant) {
  Record({"efEffect::SpawnBillboard", "efEffect::CConcentrate"});
  const struct {
    int variant;
    std::uint32_t small;
  } cases[] = {{3, 0x5064fa14u}, {0, 0x64ffffffu}, {9, 0x64ffffffu}, {5, 0x78643296u}, {1, 0x64c85050u}};
  // Each variant gives two rounds, 0.1 apart, of two small rings, one large ring and one gathering
  // effect. Variants 0 and 9 expect the same white small rings.
  for (const auto& c : cases) {
    calls.clear();
    tovrane::EffectRequest request = Request(6);
    request.variant = c.variant;
    CreateEffectById(request);
    const auto rings = CallsOf("efEffect::SpawnBillboard");
    const auto gathers = CallsOf("efEffect::CConcentrate");
    ASSERT_EQ(rings.size(), 6u);
    ASSERT_EQ(gathers.size(), 2u);
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 2; ++i) {
        // The billboards come in threes per round, the small ones first: for j = 1 and i = 1 this
        // is ring 4, which starts at -0.08 - 0.1 = -0.18.
        const auto& small = rings[3 * j + i]->args;
        EXPECT_EQ(std::u16string(small.texture), u"circle_11");
        EXPECT_EQ(small.colours[0], c.small) << c.variant;
        EXPECT_FLOAT_EQ(small.sizes[0], 40.0f);
        EXPECT_DOUBLE_EQ(small.life, 0.4);
        EXPECT_EQ(small.layer, 5);
        EXPECT_DOUBLE_EQ(small.start, -0.08 * i - 0.1 * j);
      }
      // The third billboard of a round is the large ring, at index 2 or 5. Its colour stays the
      // same for all the variants, and so does that of the gathering effect.
      const auto& large = rings[3 * j + 2]->args;
      EXPECT_EQ(std::u16string(large.texture), u"circle_04");
      EXPECT_EQ(large.colours[0], 0x64ffffffu);
      EXPECT_FLOAT_EQ(large.sizes[0], 80.0f);
      EXPECT_DOUBLE_EQ(large.start, -0.1 * j);
      EXPECT_EQ(gathers[j]->args.colours[0], 0x786464c8u);
      // The start is read from the made effect's clock, not from the maker's arguments.
      EXPECT_DOUBLE_EQ(gathers[j]->made->clock, -0.1 * j);
    }
  }
}

TEST_F(FactoryTest, FireBreathsFollowOneAnother) {
  Record({"efEffect::CFireBreath"});
  tovrane::EffectRequest request = Request(217, {0.0f, 0.0f, 0.0f});
  // The target lies 50 units from the origin, as 30, 40 and 50 form a right triangle. The flight
  // time checked below follows from it.
  request.target = {30.0f, 0.0f, 40.0f};
  request.SetValue(0.5f);
  EXPECT_EQ(CreateEffectById(request), nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].made->clock, 0.0);
  EXPECT_DOUBLE_EQ(calls[1].made->clock, -0.2);
  EXPECT_FLOAT_EQ(calls[0].args.numbers[0], 0.5f);  // 50 units at 100 a second
  EXPECT_EQ(calls[0].args.colours[0], 0xc86464c8u);
  EXPECT_EQ(calls[0].args.layer, 16);
  EXPECT_EQ(calls[0].args.register_mode, 5);
  // Both makes come first, so the two sounds stand at indexes 2 and 3.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_NE(events[2].find("ef064"), std::string::npos);
  EXPECT_NE(events[3].find("ef063"), std::string::npos);
  // A short or missing time still makes one breath.
  calls.clear();
  request.SetValue(std::numeric_limits<float>::quiet_NaN());
  CreateEffectById(request);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FactoryTest, TheBurningGroundRunsAheadAndComesBackWithItsBaseAtZero) {
  Record({"efEffect::CGroundFire"});
  // The made effects stay out of the effect table, so the test owns them and deletes each one
  // itself.
  register_made = false;
  for (const int id : {282, 283}) {
    calls.clear();
    std::vector<float> heights;
    tovrane::EffectRequest request = Request(id);
    request.scale = 2.0f;
    // The hook gives the new effect an update callback before the factory runs it ahead, so each
    // step's height is recorded. Both lambdas hold references to locals of this loop pass, so the
    // hook is cleared right after the call and the effect deleted before the pass ends.
    factory_recording::on_make = [&](RecordingEffect& fire) {
      fire.on_update = [&](RecordingEffect& self) { heights.push_back(self.position.y); };
    };
    tovrane::CEffect* fire = CreateEffectById(request);
    factory_recording::on_make = nullptr;
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(fire, calls[0].made);
    // The run ahead takes 1/60 second per step: 36 steps make 0.6 seconds and 180 make 3.
    const std::size_t steps = id == 282 ? 36 : 180;
    const double base = id == 282 ? 0.6 : 3.0;
    ASSERT_EQ(heights.size(), steps);
    EXPECT_FLOAT_EQ(heights[0], static_cast<float>(base));
    // The height sinks by 1/60 per step from the base. For id 282 the last recorded height is 0.6
    // - 35/60, about 0.017, and the effect is handed back at exactly 0.
    EXPECT_FLOAT_EQ(heights[steps - 1], static_cast<float>(base - (steps - 1) / 60.0));
    EXPECT_EQ(fire->position.y, 0.0f);
    EXPECT_NEAR(fire->clock, steps / 60.0, 1e-9);
    EXPECT_FLOAT_EQ(calls[0].args.sizes[1], id == 282 ? 8.0f : 39.0f);
    delete fire;
  }
}

TEST_F(FactoryTest, TheComboOfValuePicksItsColours) {
  Record({"efEffect::CCombo"});
  const struct {
    float value;
    std::uint32_t first, second;
  } cases[] = {{3.9f, 0x6464fa14u, 0x78145014u}, {1.0f, 0x64c86432u, 0x78c83232u}, {9.0f, 0x646464c8u, 0x786464c8u},
               {0.5f, 0x646464c8u, 0x786464c8u}};
  // 3.9 has a colour pair of its own, while 9 and 0.5 get the same pair as each other.
  for (const auto& c : cases) {
    calls.clear();
    tovrane::EffectRequest request = Request(331);
    request.SetValue(c.value);
    CreateEffectById(request);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.colours[0], c.first) << c.value;
    EXPECT_EQ(calls[0].args.colours[1], c.second) << c.value;
    // This was noted while the piece was being made, so it shows the group switch at that moment,
    // not after the factory returned.
    EXPECT_TRUE(calls[0].in_group_2);
  }
}

TEST_F(FactoryTest, TheEnchantmentBuildsItsColumnOnlyForValueZero) {
  Record({"efEffect::CUpper", "efEffect::CEffectEnchant"});
  register_made = false;
  for (const float value : {0.0f, 1.0f}) {
    calls.clear();
    tovrane::EffectRequest request = Request(372);
    request.SetValue(value);
    request.extra = 1.5f;
    request.scale = 2.0f;
    tovrane::CEffect* enchant = CreateEffectById(request);
    // With value 0 the column is made first and the enchantment second. The enchantment is
    // therefore the last call in both cases, which is why the checks read calls.back().
    ASSERT_EQ(calls.size(), value == 0.0f ? 2u : 1u);
    EXPECT_EQ(calls.back().name, "efEffect::CEffectEnchant");
    EXPECT_EQ(calls.back().made, enchant);
    EXPECT_EQ(calls.back().args.colours[0], 0x64000000u);
    // The size equals extra times scale: 1.5 x 2 = 3.
    EXPECT_FLOAT_EQ(calls.back().args.sizes[0], 3.0f);
    if (value == 0.0f) {
      EXPECT_EQ(calls[0].args.colours[0], 0xc8000000u);
      EXPECT_FLOAT_EQ(calls[0].args.numbers[0], 1.5f);
    }
    // Nothing was registered, so the test deletes the pieces. The returned enchantment is one of
    // the calls and must not be deleted a second time.
    for (const MakerCall& call : calls) delete call.made;
  }
}

}  // namespace
