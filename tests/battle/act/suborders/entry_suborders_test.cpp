// Figures that come and merge on track B: a unit's figure staged by each appearance kind with
// the battle unit's recorded place swapped in and back, and two figures combined, erased at
// moment 3 or put on their cells at moment 4 in motion 11.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"
#include "battle/presentation/chains/waits.h"
#include "support/tagged_document.h"

namespace entry_suborders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using orders_fixture::EffectOf;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

// The entries and combinations push on track B, so these tests look at WaitB and at the followers
// of the track's start. Many counts are taken before the first step, while the nodes still stand
// as Run built them; the stepped part then checks effects, footers, fades and the figures'
// presence. Battle units are owned by the test and figures by the presentation, and the two are
// tied by the unit's id.
class EntrySuborders : public suborders_fixture::SubordersTest {
 protected:
  void SetUp() override {
    SubordersTest::SetUp();
    std::vector<test_support::FldRecord> singles;
    // Each id gets a record of its own effect, so that a test can tell by EffectCount which of the
    // single effects was played.
    for (const std::int32_t id : {25, 31, 32, 35, 40, 41, 42, 43}) singles.push_back(effect_fixture::Singly(id, EffectOf(id)));
    WriteSingly(singles);
  }

  // The walker's puppet with a motion 11 of `seconds`; written before any actor is made.
  void WriteEndMotion(double seconds) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("S").OpenObject().Key("UNIT\\CH001").OpenObject();
    doc.Key("STAND").OpenArray().OpenArray().Signed(8).String("STAND").Close().Close();
    doc.Key("RUN").OpenArray().OpenArray().Signed(8).String("RUN").Close().Close();
    // The DAMAGE entry reuses the RUN animation but carries its own length, and that length is
    // what motion code 11 reports for the walker.
    doc.Key("DAMAGE").OpenArray().OpenArray().Signed(9).Double(seconds).String("RUN").Close().Close();
    WriteLoose("data/btPuppet.dat", doc.Bytes());
  }

  // An entry of the battle unit standing on (5, 5), recorded on (3, 3) facing 6, whose figure
  // (the walker, already made) shows 50 of 100 HP when it is staged.
  std::unique_ptr<act::add_actor_t> Entry(const std::shared_ptr<unit_test::TestUnit>& unit, std::int32_t kind) {
    auto entry = std::make_unique<act::add_actor_t>(std::make_shared<int>(0));
    entry->battle_unit = unit;
    entry->x = 3;
    entry->y = 3;
    entry->facing = 6;
    entry->unit = static_cast<UNIT_ID>(unit->id);
    // 50 of 100 gives a footer of 50 percent, the value by which the tests recognise that the
    // figure has been staged.
    entry->hp = 50.0;
    entry->hp_max = 100.0;
    entry->appearance = kind;
    return entry;
  }
  // Unit 2's figure joining unit 3's, both walkers, ending on cells (6, 6) and (7, 6).
  static act::combine_t CombineWithEnds() {
    act::combine_t combine;
    combine.unit = UNIT_ID{2};
    combine.partner = UNIT_ID{3};
    combine.ends = std::make_unique<act::combine_ends_t>(act::combine_ends_t{{6, 6}, 2, {7, 6}, 6});
    return combine;
  }
};

TEST_F(EntrySuborders, AnEntryFromAboveLandsWithItsEffectAndTheUnitIsBackWhereItWas) {
  const auto unit = BattleUnit(orders_fixture::kNoWaitKind, {5, 5});
  // Taken before Run, since the entry's own place, (3, 3) facing 6, differs from the unit's. A
  // place not put back would leave the battle unit on the wrong cell for everything that follows.
  const tovrane::h_rect_t<int> area = unit->area();
  const std::int32_t dir = unit->dir;
  const auto walker = Walker(unit->id, 3, 3);
  auto entry = Entry(unit, 1);
  // A weak pointer, because a second owner in the test would keep the object alive and hide its
  // release.
  std::weak_ptr<void> held = entry->held_list[0];
  Run(*entry);
  EXPECT_EQ(unit->area(), area);
  EXPECT_EQ(unit->dir, dir);
  EXPECT_EQ(Followers(WaitB(0.6)), 2u) << "the drop and the footer; no owner";
  Steps(0.6 + 2 * kFrame);
  EXPECT_EQ(FooterPercent(walker), 50);
  EXPECT_TRUE(held.expired()) << "released once lifted";
  const double landed = When([&] { return EffectCount(EffectOf(41)) == 1; });
  // The landing effect waits for the drop to end, so it has to come clearly after moment 3 and not
  // together with it.
  EXPECT_GT(landed, 0.6 + kFrame);
}

TEST_F(EntrySuborders, EntriesAfterAnEffectAreMadeAFifthOfASecondLater) {
  const auto flash_unit = BattleUnit(orders_fixture::kNoWaitKind, {5, 5});
  const auto burst_unit = BattleUnit(orders_fixture::kNoWaitKind, {7, 7});
  const auto flashed = Walker(flash_unit->id, 3, 3);
  const auto burst = Walker(burst_unit->id, 6, 6);
  auto flash = Entry(flash_unit, 2);
  auto burst_entry = Entry(burst_unit, 3);
  Run(*flash);
  Run(*burst_entry);
  EXPECT_NEAR(When([&] { return EffectCount(EffectOf(35)) == 1; }), 0.6, 2 * kFrame);
  EXPECT_EQ(EffectCount(EffectOf(32)), 1);
  // Unlike the entry of kind 5, which keeps its held object, this one has already given it up when
  // Run returns.
  EXPECT_TRUE(flash->held_list.empty());
  EXPECT_NE(FooterPercent(flashed), 50);
  // Both effects play at moment 3, but the figure is staged 0.2 s behind: 0.6 + 0.2 = 0.8. Until
  // then its footer does not show the entry's 50 percent.
  EXPECT_NEAR(When([&] { return FooterPercent(flashed) == 50; }), 0.8, 2 * kFrame);
  EXPECT_EQ(FooterPercent(burst), 50);
}

TEST_F(EntrySuborders, AHiddenEntryStaysHiddenForASecondAndANamedOnePlaysEntry) {
  const auto hidden_unit = BattleUnit(orders_fixture::kNoWaitKind, {5, 5});
  const auto named_unit = BattleUnit(orders_fixture::kNoWaitKind, {7, 7});
  Walker(hidden_unit->id, 3, 3);
  Walker(named_unit->id, 6, 6);
  auto hidden = Entry(hidden_unit, 4);
  Run(*hidden);
  EXPECT_TRUE(hidden->held_list.empty());
  // Read before the named entry runs, because both entries push on the same wait node; the second
  // count is then 4 + 2 = 6.
  const std::size_t hidden_followers = Followers(WaitB(0.6));
  EXPECT_EQ(hidden_followers, 4u) << "the held release, the fade, its wait, the footer";
  auto named = Entry(named_unit, 5);
  Run(*named);
  EXPECT_EQ(named->held_list.size(), 1u) << "kept until the order goes";
  EXPECT_EQ(Followers(WaitB(0.6)), hidden_followers + 2) << "ENTRY and the footer";
  const auto hidden_id = static_cast<UNIT_ID>(hidden_unit->id);
  EXPECT_NEAR(When([&] { return Iface().is_actor_fading(hidden_id); }), 0.6, 2 * kFrame);
  // The fade starts at 0.6 and is held for one second, so it ends at 1.6.
  EXPECT_NEAR(When([&] { return !Iface().is_actor_fading(hidden_id); }), 1.6, 2 * kFrame);
}

TEST_F(EntrySuborders, AnEntryOfAGoneUnitStagesNothing) {
  auto entry = Entry(BattleUnit(orders_fixture::kNoWaitKind, {5, 5}), 1);  // its only owner was the call
  Run(*entry);
  // Run finds the unit gone and returns before it asks for a wait, so track B stays empty and the
  // held object stays with the entry.
  EXPECT_TRUE(Ctx().b.waits.empty());
  EXPECT_EQ(entry->held_list.size(), 1u);
}

TEST_F(EntrySuborders, ACombinationWithoutEndsErasesBothAtMomentThreeAndWithAHeldObjectAFrameLater) {
  Walker(2);
  Walker(3, 5, 5);
  act::combine_t combine;
  combine.unit = UNIT_ID{2};
  combine.partner = UNIT_ID{3};
  combine.point = 4;  // the partner's figure names no point: no carry
  Run(combine);
  EXPECT_EQ(Ctx().b.start->followers().size(), 3u) << "the animation, the turns and the wait of moment 3";
  // With nothing held, the two erasures hang directly on the wait of moment 3; a held object puts
  // a release and a short wait between them.
  EXPECT_EQ(Followers(WaitB(0.6)), 2u);
  EXPECT_NEAR(When([&] { return !HasActor(2) && !HasActor(3); }), 0.6, 2 * kFrame);
}

TEST_F(EntrySuborders, AHeldObjectOfACombinationGoesAtMomentThreeAndTheErasuresASixtiethLater) {
  Walker(2);
  Walker(3, 5, 5);
  act::combine_t combine;
  combine.unit = UNIT_ID{2};
  combine.partner = UNIT_ID{3};
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  combine.held = std::move(held);
  Run(combine);
  // Run moves the object into the node that releases it. If the suborder kept a copy, the watch
  // below could not expire while the suborder lives.
  EXPECT_FALSE(combine.held);
  const ui::node_handle_t at = WaitB(0.6);
  ASSERT_EQ(Followers(at), 1u);
  // The chain is the wait of moment 3, then the release, then a wait of 1/60 s, then both erasures
  // side by side. The object is therefore gone before either figure is.
  const ui::node_handle_t wait = at->followers()[0]->followers().at(0);
  EXPECT_EQ(dynamic_cast<ui::wait_time_t&>(*wait).remaining, 1.0 / 60.0);
  EXPECT_EQ(wait->followers().size(), 2u);
  const double released = When([&] { return watch.expired(); });
  EXPECT_NEAR(released, 0.6, 2 * kFrame);
  // Not earlier is all that can be asked: the clock moves in steps of 1/64 s, so the result is
  // only as fine as one step.
  EXPECT_GE(When([&] { return !HasActor(2); }), released);
}

TEST_F(EntrySuborders, EndsWithAUsableMotionElevenPlayItWithoutAToken) {
  // Must come before the walkers, since the puppet data is read when an actor is made.
  WriteEndMotion(0.8);
  Walker(2);
  Walker(3, 5, 5);
  // Guards the premise: if the written length did not reach motion 11, the test would run the
  // other branch, the one with a hold.
  ASSERT_DOUBLE_EQ(Iface().motion_length_by_code(UNIT_ID{2}, 11), 0.8);
  act::combine_t combine = CombineWithEnds();
  Run(combine);
  EXPECT_EQ(Followers(WaitB(0.6)), 0u) << "nothing erased";
  // With ends given the figures survive, so moment 3 gets no erasures and the work moves to moment
  // 4: 2 + 2 + 2 = 6 followers.
  EXPECT_EQ(Followers(WaitB(0.8)), 6u) << "two turns, two placements, two motions, no hold";
  Steps(0.85);
  EXPECT_TRUE(HasActor(2));
  EXPECT_TRUE(HasActor(3));
}

TEST_F(EntrySuborders, EndsWithoutMotionElevenHoldItUntilHalfASecondAfterMomentFour) {
  Walker(2);
  Walker(3, 5, 5);
  const double length = Iface().motion_length_by_code(UNIT_ID{2}, 11);
  // The bounds mark a usable length: above 2^-52, the spacing of doubles at 1, and below 10 s. The
  // default puppet's motion 11 falls outside them, which is what selects the hold.
  ASSERT_FALSE(length > 0x1p-52 && length < 10.0) << length;
  act::combine_t combine = CombineWithEnds();
  Run(combine);
  const ui::node_handle_t at4 = WaitB(0.8);
  ASSERT_EQ(Followers(at4), 7u) << "two turns, two placements, two held motions, one hold";
  // The hold is pushed after the turns, placements and motions, so it is the last follower. It
  // starts at moment 4, so the token is released at 0.8 + 0.5 = 1.3.
  const ui::node_handle_t hold = at4->followers().back();
  EXPECT_EQ(dynamic_cast<ui::wait_time_t&>(*hold).remaining, 0.5);
  EXPECT_EQ(hold->followers().size(), 1u) << "the token's release";
}

}  // namespace entry_suborders_test
