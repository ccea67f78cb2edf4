// The presentation's factories: the timed keep-alive holder counting running steps only, and
// a holder whose constructor throws leaving nothing in the scene.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "battle/presentation/chains/factories.h"
#include "core/scene/core.h"
#include "presentation_rig/rig.h"

namespace {

// The timer is 0.1 s and a step is 0.03 s. One step before the halt and two after it make 0.09, so
// the object must still live; the fourth brings 0.12 and releases it. The frozen second between
// them would end the wait ten times over if it counted.
TEST(Unsell, ReleasesInTheFourthRunningStepOfPointZeroThreeSeconds) {
  presentation_rig::rig_t rig;
  auto kept = std::make_shared<int>(5);
  std::weak_ptr<int> watch = kept;
  // Moving `kept` in gives up the test's only strong reference, so `watch` expires exactly when
  // the holder lets go.
  std::weak_ptr<tovrane::general::unsell_t> holder = tovrane::Interface::make_unsell(rig.core(), 0.1, std::move(kept));
  EXPECT_FALSE(holder.expired());  // the core owns it
  rig.step(0.03);
  rig.halt(true);
  rig.run(1.0, 0.03);  // frozen steps do not count
  rig.halt(false);
  rig.step(0.03);
  rig.step(0.03);
  EXPECT_FALSE(watch.expired());
  rig.step(0.03);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(holder.expired());
}

// A holder that throws once its bases are built.
class throwing_holder_t : public tovrane::general::detail::holder_t {
 public:
  // By the time the body throws, the base already owns the object, so unwinding has to destroy the
  // base and release it.
  throwing_holder_t(const std::weak_ptr<throwing_holder_t>&, tovrane::core::core_t&, std::shared_ptr<void> object)
      : holder_t(std::move(object)) {
    throw std::runtime_error("no room");
  }
  void advance(const tovrane::advancer::state_t&) override {}
};

TEST(Unsell, AHolderWhoseConstructorThrowsLeavesNothingInTheCore) {
  presentation_rig::rig_t rig;
  // The sizes are compared with those from before the attempt, so entries the rig makes for itself
  // do not matter.
  const std::size_t advances = rig.core().advance_list().size();
  const std::size_t held = rig.core().holder_list().size();
  auto kept = std::make_shared<int>(5);
  std::weak_ptr<int> watch = kept;
  EXPECT_THROW(tovrane::pre_shared::make<throwing_holder_t>(rig.core(), std::move(kept)), std::runtime_error);
  EXPECT_EQ(rig.core().advance_list().size(), advances);
  EXPECT_EQ(rig.core().holder_list().size(), held);
  EXPECT_TRUE(watch.expired());
  // A step after the failure shows that the core still advances once the half-built holder is
  // gone.
  rig.step(1.0 / 60);
}

TEST(Factories, AUnitSetIsMovedIntoASharedSet) {
  std::set<tovrane::gameid::UNIT_ID> units{tovrane::gameid::UNIT_ID{3}, tovrane::gameid::UNIT_ID{9}};
  const auto shared = tovrane::Interface::make_unit_set(std::move(units));
  EXPECT_EQ(shared->size(), 2u);
  EXPECT_TRUE(shared->contains(tovrane::gameid::UNIT_ID{9}));
  EXPECT_FALSE(tovrane::Interface::make_dummy()->started());
}

}  // namespace
