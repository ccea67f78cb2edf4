// A blunt hit's mark as the battle presentation plays it: a "btSingly" record naming the upper
// hit (id 131) puts the hit in the effect table at the subject, and as the effects are stepped it
// sends its column of sparkle bursts up and ends, the bursts running on.
#include <gtest/gtest.h>

#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/effects/play_effect.h"
#include "effect/classes/hits/upper_hits.h"
#include "effect/runtime/effect_table.h"

namespace {

namespace ui = tovrane::Interface;
namespace ef = tovrane::efEffect;
using grid_rect = tovrane::h_rect_t<int>;

constexpr std::int32_t kUpperHit = 131;

template <class Effect>
int CountLive() {
  int count = 0;
  for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) count += dynamic_cast<Effect*>(effect) ? 1 : 0;
  return count;
}

class BluntHit : public effect_fixture::EffectTest {
 protected:
  void TearDown() override {
    tovrane::ClearAllEffects();
    EffectTest::TearDown();
  }
};

TEST_F(BluntHit, AMarkNamingTheUpperHitSendsItsColumnUpAtTheSubject) {
  WriteSingly({effect_fixture::Singly(1, kUpperHit, 1.0f)});
  const grid_rect origin{0, 0, 1, 1};
  const grid_rect subject{2, 2, 3, 3};
  Run(ui::play_effect(Facade(), 1, &origin, 1, nullptr, 0, &subject, sizeof(grid_rect), nullptr));
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].request.id, kUpperHit);
  ASSERT_EQ(CountLive<ef::CUpperHitEx>(), 1);
  for (int frame = 0; frame < 30; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);
  EXPECT_EQ(CountLive<ef::CUpperHitEx>(), 0);
  EXPECT_GT(CountLive<ef::CTwinkleBom>(), 0);
}

}  // namespace
