// The actor's take-along holders: inversions and freezes kept while their keys live, trimmed
// only from the back each frame, the holder gone with its last live entry, and the live entries
// rebuilt on a reloaded puppet.
#include "battle/presentation/actor/take_along.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/presentation/actor/actor_fixture.h"

namespace {

using tovrane::Interface::actor_t;

// One actor is inverted through keys that the tests own. Letting a key go and stepping a frame is
// what makes the holders drop entries, so most checks come after Frame().
class TakeAlongTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    actor_ = Add(1, 2, 5, 5);
    ASSERT_TRUE(actor_ && actor_->puppet);
  }

  bool Inverted() const { return actor_->puppet->get()->is_inverted(); }
  // Zero means an empty holder or none at all; tests that need to know the holder is gone check
  // expired() on the weak pointer.
  std::size_t InversionEntries() const {
    const auto holder = actor_->invert_color.lock();
    return holder ? holder->pairs.size() : 0;
  }
  std::size_t FreezeEntries() const {
    const auto holder = actor_->stop_passive.lock();
    return holder ? holder->pairs.size() : 0;
  }
  void Frame() { rig_->step(1.0 / 60.0); }

  std::shared_ptr<actor_t> actor_;
};

TEST_F(TakeAlongTest, AnOlderKeyThatDiesStaysBelowANewerLiveOneWhichDecides) {
  // Both orders are tried. With newer_on false, a is on and b is off, so the only freeze belongs
  // to a and goes with it. With newer_on true the freeze is b's and outlives a.
  for (const bool newer_on : {false, true}) {
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    actor_->invert(a, !newer_on);
    actor_->invert(b, newer_on);
    EXPECT_EQ(Inverted(), newer_on);
    EXPECT_EQ(actor_->is_frozen(), newer_on);
    EXPECT_EQ(FreezeEntries(), 1u);
    // A weak copy watches this very holder without keeping it alive.
    const std::weak_ptr<actor_t::invert_color_t> holder = actor_->invert_color;

    a.reset();
    Frame();
    EXPECT_EQ(InversionEntries(), 2u) << "only the back is trimmed";
    EXPECT_EQ(Inverted(), newer_on);
    EXPECT_EQ(actor_->is_frozen(), newer_on);
    EXPECT_EQ(FreezeEntries(), newer_on ? 1u : 0u);

    b.reset();
    // Trimming b lays bare the dead a behind it, which the same pass must remove too.
    Frame();
    EXPECT_TRUE(holder.expired()) << "both entries and the holder went in one frame";
    EXPECT_FALSE(Inverted());
    EXPECT_FALSE(actor_->is_frozen());
    EXPECT_EQ(FreezeEntries(), 0u);
  }
}

TEST_F(TakeAlongTest, AFreezeStopsThePassiveAnimationWhileItsKeyLives) {
  auto key = std::make_shared<int>(0);
  actor_->invert(key, true);
  const auto freezes = actor_->stop_passive.lock();
  ASSERT_TRUE(freezes);
  ASSERT_EQ(freezes->pairs.size(), 1u);
  // This refers into the holder's own entries, which the locked pointer above keeps alive.
  const auto& request = freezes->pairs.front().second;
  ASSERT_TRUE(request);
  EXPECT_EQ(std::string(request->key.c_str()), "FREEZE");
  EXPECT_EQ(request->priority, 4);
  EXPECT_FALSE(request->loop);
}

TEST_F(TakeAlongTest, AReleasedKeyAddsNothingAndAnOffInversionNoFreeze) {
  // The only owner is a temporary that dies at the end of this statement, so the key is already
  // released when it is pushed.
  const std::weak_ptr<const void> gone = std::make_shared<int>(0);
  actor_->invert(gone, true);
  EXPECT_TRUE(actor_->invert_color.expired());
  EXPECT_TRUE(actor_->stop_passive.expired());

  auto key = std::make_shared<int>(0);
  actor_->invert(key, false);
  EXPECT_EQ(InversionEntries(), 1u);
  EXPECT_TRUE(actor_->stop_passive.expired());
  EXPECT_FALSE(Inverted());
}

TEST_F(TakeAlongTest, AHolderTheSceneDroppedIsReplacedByTheNextPush) {
  auto first = std::make_shared<int>(0);
  actor_->invert(first, true);
  // The actor's own weak pointer is overwritten by the next push, so the first holder is watched
  // through a copy.
  const std::weak_ptr<actor_t::invert_color_t> old = actor_->invert_color;
  first.reset();
  Frame();
  ASSERT_TRUE(old.expired());
  auto second = std::make_shared<int>(0);
  actor_->invert(second, true);
  const auto holder = actor_->invert_color.lock();
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->is_attached());
  EXPECT_EQ(holder->pairs.size(), 1u);
  EXPECT_TRUE(Inverted());
}

TEST_F(TakeAlongTest, AReloadKeepsTheLiveEntriesRebuiltOnTheNewPuppet) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  actor_->invert(a, false);
  actor_->invert(b, true);
  // Weak pointers to the flag and the freeze show by expiring that the reload made new ones
  // instead of carrying the old ones over to the new puppet.
  const std::weak_ptr<bool> old_flag = actor_->invert_color.lock()->pairs.back().second.inverted;
  const std::weak_ptr<tovrane::puppet::implement_t::passive_t> old_freeze =
      actor_->stop_passive.lock()->pairs.back().second;
  a.reset();  // below b: the frame leaves it, the reload drops it
  Frame();
  ASSERT_EQ(InversionEntries(), 2u);

  const tovrane::puppet::puppet_t* const before = actor_->puppet.get();
  // The new scale of 2 loads a new puppet, and the entries are rebuilt during this call. The dead
  // a is dropped even though it is not at the back, which leaves b alone: two entries become one.
  actor_->modify(2, 2.0f, 1.0f, 0);
  ASSERT_NE(actor_->puppet.get(), before);
  ASSERT_EQ(InversionEntries(), 1u);
  EXPECT_TRUE(old_flag.expired());
  EXPECT_TRUE(old_freeze.expired());
  EXPECT_TRUE(Inverted()) << "registered with the new puppet";
  EXPECT_TRUE(actor_->is_frozen());
  ASSERT_EQ(FreezeEntries(), 1u);
  const auto& freeze = actor_->stop_passive.lock()->pairs.front().second;
  EXPECT_EQ(std::string(freeze->key.c_str()), "FREEZE");

  // The rebuilt entries still depend on the same key, so its release ends both holders as before
  // the reload.
  b.reset();
  Frame();
  EXPECT_FALSE(Inverted());
  EXPECT_TRUE(actor_->invert_color.expired());
  EXPECT_TRUE(actor_->stop_passive.expired());
}

}  // namespace
