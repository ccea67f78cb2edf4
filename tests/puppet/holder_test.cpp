/*
 * Checks what a holder answers when it has nothing to show, and what happens to its attached nodes
 * when it is destroyed. A sprite_t without a sprite stands for the empty holder, so lookups and
 * plays must fail quietly. The second test lets a holder go out of scope and then advances the
 * owner to see which nodes were handed over.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "puppet/holders/holder.h"
#include "puppet/holders/sprite_holder.h"

namespace holder_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

class Counter final : public advancer::node_t {
 public:
  void advance(const advancer::state_t&) override { ++advances; }
  int advances = 0;
};

TEST(PuppetHolder, StartsNeutralWithTheFirstPlacementAlwaysChoosing) {
  // The default is shared state read at construction, so it is put back at once; the holder must
  // keep the 0.5 it started with.
  default_view_angle() = 0.5f;
  sprite_t holder;
  default_view_angle() = 0.0f;
  EXPECT_EQ(holder.view_angle, 0.5f);
  EXPECT_EQ(holder.direction_index, -1);
  // The two extremes match no real angle, so the first placement sees a change and picks a
  // direction.
  EXPECT_EQ(holder.last_view_angle, -FLT_MAX);
  EXPECT_EQ(holder.last_facing, FLT_MAX);
  EXPECT_FLOAT_EQ(holder.facing_offset, 0.017453292f);
  EXPECT_FALSE(holder.play(string_t("walk"), 0.0, true));
  EXPECT_EQ(holder.anime_length(string_t("walk")), 0.0);
  EXPECT_FALSE(holder.get_locater({}, "hand"));
  const auto copy = holder.clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(static_cast<sprite_t&>(*copy).sprite(), nullptr) << "a sprite holder without sprite copies to one without";
  EXPECT_EQ(holder.displayed_direction(), holder.facing);
  EXPECT_FALSE(holder.fog_fade());
  holder.set_fog_fade(true);
  EXPECT_TRUE(holder.fog_fade());
}

TEST(PuppetHolder, AttachedNodesStillAliveGoToTheirOwnerWhenTheHolderEnds) {
  auto owner = std::make_shared<advancer::container_t>();
  auto live = std::make_shared<Counter>();
  auto gone = std::make_shared<Counter>();
  {
    sprite_t holder;
    holder.attached_nodes = std::make_unique<attached_nodes_t>();
    holder.attached_nodes->owner = owner;
    holder.attached_nodes->nodes = {live, gone};
    // The holder refers to its nodes weakly, so this one is dead before the holder ends and has to
    // be skipped. A single advance of the owner then counts 1 on the survivor, so it was handed
    // over once.
    gone.reset();
  }
  owner->advance(advancer::state_t{});
  EXPECT_EQ(live->advances, 1);
}

}  // namespace

}  // namespace holder_test
