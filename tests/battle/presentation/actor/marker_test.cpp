// Markers: the mode word, selection, registration in the facade's set and its reset, hide tokens
// and the watcher that waits for them, the blind switch, the cell cache, and the set in the
// battle's backup.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/marker.h"
#include "data/state/tables/game_tables.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace {

using actor_fixture::ActorTest;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

// Drives a marker through what decides its visibility: its kind, the facade's mode word, its
// selection, its hide tokens and the blind switch. Visibility and registration are separate: a
// mode bit may show a marker that is not in the facade's set of unit ids, and that set is what
// goes into the backup. A hidden marker gets a watcher in the scene, which reveals it once its
// tokens are gone. Tests set the inputs first and then refresh, since writing a field does not
// update the marker by itself.
class MarkerTest : public ActorTest {
 protected:
  // The blind switch is reached through a free function and outlives the fixture, so it is cleared
  // before and after each test; a value left set would keep markers hidden in the next one.
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    ui::marker_blind() = false;
  }
  void TearDown() override {
    ui::marker_blind() = false;
    ActorTest::TearDown();
  }

  // A floor object of the sprite look with marker kind `marker` on cell (unit, 1).
  std::shared_ptr<ui::actor_t> AddMarked(std::int32_t unit, std::int32_t marker, bool object_flag = true) {
    // The unit number doubles as the x cell, which gives units of one test separate cells and
    // makes the expected grid index easy to derive.
    auto init = std::make_shared<ui::unit_actor_init_t>(UNIT_ID{unit}, 2, marker, unit, 1, 100.0, object_flag);
    return Facade().add_actor(init);
  }
  // Reads through the lazy accessor, because the set can also be present as stored bytes that have
  // not been unpacked.
  bool InSet(std::int32_t unit) { return tovrane::data::lazy_access(Facade().markers).contains(unit); }
  // Counts the watcher nodes in the core's holder list. This shows both that a marker adds no
  // second watcher and that a finished one leaves the scene.
  std::size_t Watchers() const {
    std::size_t count = 0;
    for (const auto& node : rig_->core().holder_list())
      if (dynamic_cast<ui::marker_t::watcher_t*>(node.get()) != nullptr) ++count;
    return count;
  }
};

TEST_F(MarkerTest, TheModeWordShowsUnselectedKindsByTheirBits) {
  struct kind_bit {
    std::int32_t marker;
    std::int32_t bit;  // -1: no bit shows it
  };
  // Several kinds may share a bit: 5 and 6 use bit 6, while 7, 9 and 12 use bit 1. Kinds 0, 14 and
  // -1 are shown by no bit.
  const kind_bit table[] = {{0, -1}, {1, 2}, {2, 5}, {3, 4}, {4, 3}, {5, 6}, {6, 6}, {7, 1},
                            {9, 1},  {12, 1}, {14, -1}, {-1, -1}};
  for (const auto& [marker, bit] : table) {
    for (std::int32_t tested = 0; tested < 32; ++tested) {
      // Tries each bit alone, so a kind that answers to a wrong or an additional bit fails too.
      // For kind 1 just the mode 1 << 2 = 4 may show it.
      const std::uint32_t mode = 1u << tested;
      EXPECT_EQ(ui::mode_shows_marker(mode, marker), tested == bit) << "marker " << marker << " bit " << tested;
    }
  }
  ui::implement_t& facade = Facade();
  std::vector<std::shared_ptr<ui::actor_t>> actors;
  // Goes through kinds 1 to 12 without gaps, which also covers 8, 10 and 11, absent from the table
  // above. None is selected, so the mode word alone decides.
  for (std::int32_t marker = 1; marker <= 12; ++marker) actors.push_back(AddMarked(marker, marker));
  facade.mode = 0xffffffffu;
  facade.refresh_markers(false);
  for (const auto& actor : actors) EXPECT_TRUE(actor->marker_state.shown) << actor->marker_state.marker;
  facade.mode = 0;
  facade.refresh_markers(false);
  for (const auto& actor : actors) EXPECT_FALSE(actor->marker_state.shown) << actor->marker_state.marker;
}

TEST_F(MarkerTest, KindThirteenAlwaysShowsAndStaysRegisteredAfterAReset) {
  ui::implement_t& facade = Facade();
  const auto always = AddMarked(1, 13);
  const auto never = AddMarked(2, 0);
  // Selection does not help kind 0; it stays hidden, whereas kind 13 shows without selection and
  // with an empty mode word.
  never->marker_state.selected = true;
  facade.mode = 0;
  facade.refresh_markers(false);
  EXPECT_TRUE(always->marker_state.shown);
  EXPECT_FALSE(never->marker_state.shown);
  // For kind 13 a reset hides the marker but leaves it registered, and the next refresh shows it
  // again.
  always->marker_state.reset(facade);
  EXPECT_FALSE(always->marker_state.shown);
  EXPECT_TRUE(always->marker_state.registered);
  always->marker_state.refresh(facade);
  EXPECT_TRUE(always->marker_state.shown);
}

TEST_F(MarkerTest, ASelectedKindFourRegistersUntilItsResetAndASelectedNineOnlyShows) {
  ui::implement_t& facade = Facade();
  // With no mode bit set, whatever shows below does so through its selection.
  facade.mode = 0;
  const auto four = AddMarked(4, 4);
  const auto nine = AddMarked(9, 9);
  four->marker_state.selected = nine->marker_state.selected = true;
  facade.refresh_markers(false);
  EXPECT_TRUE(four->marker_state.shown);
  EXPECT_TRUE(four->marker_state.registered);
  // The flag on the marker and the entry in the facade's set must change together, so both are
  // checked after each step.
  EXPECT_TRUE(InSet(4));
  EXPECT_TRUE(nine->marker_state.shown);
  // Kind 9 shows when selected but stays out of the set, so its selection does not reach a backup.
  EXPECT_FALSE(nine->marker_state.registered);
  EXPECT_FALSE(InSet(9));

  four->marker_state.reset(facade);
  EXPECT_FALSE(four->marker_state.shown);
  EXPECT_FALSE(four->marker_state.registered);
  EXPECT_FALSE(InSet(4));
  four->marker_state.selected = false;  // unselected, it follows the mode word again
  four->marker_state.refresh(facade);
  EXPECT_FALSE(four->marker_state.shown);
  EXPECT_FALSE(InSet(4));
  four->marker_state.selected = true;
  four->marker_state.refresh(facade);
  EXPECT_TRUE(four->marker_state.shown);
  EXPECT_TRUE(InSet(4));
  EXPECT_EQ(Watchers(), 0u);
}

TEST_F(MarkerTest, AFadedOutKindTwoFollowsItsBitUntilItsWatcherSeesTheFadeInEnd) {
  ui::implement_t& facade = Facade();
  // Bit 5 is the one that shows kind 2.
  facade.mode = 1u << 5;
  const auto two = AddMarked(2, 2);
  two->marker_state.selected = true;
  // The fade's factor acts as a hide token. While it lives the selection is set aside and the
  // marker follows its mode bit: shown, but not registered.
  two->fade(false, false);
  EXPECT_TRUE(two->marker_state.shown) << "bit 5 is set";
  EXPECT_FALSE(two->marker_state.registered);
  EXPECT_EQ(Watchers(), 1u);
  facade.mode = 0;
  facade.refresh_markers(false);
  // Still selected, yet hidden, because the token leaves the mode bit as the deciding input and
  // that bit is now clear.
  EXPECT_FALSE(two->marker_state.shown);
  EXPECT_EQ(Watchers(), 1u) << "one watcher per marker";

  rig_->run(0.5, 0.125);  // faded out: the factor stays with the actor
  EXPECT_EQ(Watchers(), 1u);
  EXPECT_FALSE(two->marker_state.shown);
  two->fade(true, false);
  // With the switch on, an ordinary refresh cannot reveal the marker, so the change below has to
  // come from the watcher.
  ui::marker_blind() = true;
  // Three steps of 0.125 leave the fade one step short of its end at 0.5.
  rig_->run(0.375, 0.125);  // the fade-in still holds the factor
  EXPECT_FALSE(two->marker_state.shown);
  rig_->step(0.125);  // the fade-in ends and lets its factor go
  // The factor goes in the step before, and the watcher notices it one frame later, so a single
  // step would not be enough.
  rig_->step(0.125);  // the watcher's next frame
  EXPECT_TRUE(two->marker_state.shown);
  EXPECT_TRUE(two->marker_state.registered);
  EXPECT_TRUE(InSet(2));
  // The watcher has to lift the switch for its own refresh and then restore it for the other
  // markers.
  EXPECT_TRUE(ui::marker_blind()) << "the switch is put back";
  EXPECT_EQ(Watchers(), 0u);
}

TEST_F(MarkerTest, WithTheBlindSwitchSetOnlyTheWatcherRevealsOnceTheTokensAreGone) {
  ui::implement_t& facade = Facade();
  facade.mode = 0;
  const auto one = AddMarked(1, 1);
  ui::marker_blind() = true;
  auto token = std::make_shared<int>(0);
  one->hide_marker(token);
  EXPECT_FALSE(one->marker_state.shown);
  one->marker_state.selected = true;
  one->marker_state.refresh(facade);
  // Two refreshes while hidden must not add a second watcher.
  one->marker_state.refresh(facade);
  EXPECT_FALSE(one->marker_state.shown);
  EXPECT_EQ(Watchers(), 1u);
  rig_->step(0.125);
  EXPECT_FALSE(one->marker_state.shown) << "the token lives";
  // Dropping the token reveals nothing by itself. The refresh that follows is held back by the
  // switch, and the watcher acts on its next frame.
  token.reset();
  facade.refresh_markers(false);
  EXPECT_FALSE(one->marker_state.shown) << "blind: a refresh does not reveal";
  rig_->halt(true);
  rig_->step(0.125);  // frozen frames count too
  EXPECT_TRUE(one->marker_state.shown);
  EXPECT_TRUE(InSet(1));
  EXPECT_EQ(Watchers(), 0u);
}

TEST_F(MarkerTest, AWatcherEndsWithItsActorAndAnExpiredTokenChangesNothing) {
  ui::implement_t& facade = Facade();
  facade.mode = 0;
  auto three = AddMarked(3, 3);
  three->marker_state.selected = true;
  // A token that is already dead is not stored. It also causes no refresh, so the marker stays
  // hidden although it is selected.
  three->hide_marker(std::weak_ptr<int>());
  EXPECT_TRUE(three->marker_state.hide_tokens.empty());
  EXPECT_FALSE(three->marker_state.shown) << "an expired token does not refresh";
  auto token = std::make_shared<int>(0);
  three->hide_marker(token);
  EXPECT_EQ(Watchers(), 1u);
  facade.erase_actor(UNIT_ID{3});
  // The facade and the test both let go of the actor, and the watcher must then leave instead of
  // reaching for a marker that no longer exists.
  three.reset();
  rig_->step(0.125);
  EXPECT_EQ(Watchers(), 0u);
}

TEST_F(MarkerTest, TheCellCacheIsRecomputedOnlyOnAChange) {
  const auto actor = AddMarked(1, 1);
  ui::marker_t& marker = actor->marker_state;
  // The index is x + y * 10 on a grid ten cells wide, so cell (1, 1) gives 11.
  EXPECT_EQ(marker.grid_index, 1 + 1 * 10);
  // A value that cell (1, 1) cannot produce: if it survives, setting the same cell again did not
  // recompute the index.
  marker.grid_index = 77;
  actor->set_cell(1, 1);
  EXPECT_EQ(marker.grid_index, 77);
  actor->set_cell(3, 2);
  EXPECT_EQ(marker.grid_index, 23);
  actor->set_cell(10, 2);
  // Column 10 lies outside the grid. Without the range check 10 + 2 * 10 = 30 would pass for cell
  // (0, 3). The cell itself is still remembered.
  EXPECT_EQ(marker.grid_index, -1);
  EXPECT_EQ(marker.cell_x, 10);
}

TEST_F(MarkerTest, TheBackupKeepsTheSetAsATaggedArrayAndRestoresItIntoTheActors) {
  ui::implement_t& facade = Facade();
  facade.mode = 0;
  // These ids have no actors yet; the set is plain data and can be stored without them.
  for (const std::int32_t unit : {7, 300, 70000}) tovrane::data::lazy_change(facade.markers).insert(unit);
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  facade.store_markers(writer);
  const std::vector<std::uint8_t> backup = tovrane::value_writer_take(writer);
  const std::vector<std::uint8_t> stored{0x08, 0x14, 7, 0x24, 0x2c, 0x01, 0x34, 0x70, 0x11, 0x01, 0x00, 0x80};
  // Storing also leaves the packed form in the facade, and the backup entry read below must hold
  // the same bytes.
  EXPECT_EQ(facade.markers.stored, stored);

  const std::uint8_t* cursor = backup.data();
  const tovrane::value_node root = tovrane::parse_value(cursor, backup.data() + backup.size(), false);
  const tovrane::value_node* entry = root.find("marker");
  ASSERT_NE(entry, nullptr);
  const auto [begin, end] = tovrane::value_binary_range(*entry);
  EXPECT_EQ(std::vector<std::uint8_t>(begin, end), stored);

  // Taking returns the backup's set and leaves the facade's own set empty, with its stored bytes
  // no longer valid. Actors get their flags later, through apply_markers.
  const tovrane::data::int_set taken = facade.take_markers(root);
  EXPECT_EQ(taken, (tovrane::data::int_set{7, 300, 70000}));
  EXPECT_TRUE(tovrane::data::lazy_access(facade.markers).empty());
  EXPECT_FALSE(facade.markers.valid);

  const auto seven = AddMarked(7, 1);
  const auto eight = AddMarked(8, 1);
  // Applying selects and refreshes the markers named in the set. Unit 7 registers itself again,
  // while 300 and 70000 have no actor and drop out, which leaves {7}.
  facade.apply_markers(taken, false);
  EXPECT_TRUE(seven->marker_state.selected && seven->marker_state.shown && seven->marker_state.registered);
  EXPECT_FALSE(eight->marker_state.selected || eight->marker_state.shown);
  EXPECT_EQ(tovrane::data::lazy_access(facade.markers), (tovrane::data::int_set{7}));
}

TEST_F(MarkerTest, ABackupWithoutMarkersRestoresNoneAndStoredBytesWaitForAChange) {
  ui::implement_t& facade = Facade();
  // An entry that is present beforehand shows that a backup without markers clears the set instead
  // of leaving the old one.
  tovrane::data::lazy_change(facade.markers).insert(5);
  const std::vector<std::uint8_t> empty_object{0x09, 0x80};
  const std::uint8_t* cursor = empty_object.data();
  const tovrane::value_node root = tovrane::parse_value(cursor, empty_object.data() + empty_object.size(), false);
  EXPECT_TRUE(facade.take_markers(root).empty());
  EXPECT_TRUE(tovrane::data::lazy_access(facade.markers).empty());

  facade.mode = 0;
  const auto six = AddMarked(6, 6);
  six->marker_state.selected = true;
  six->marker_state.refresh(facade);
  tovrane::value_writer first = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  facade.store_markers(first);
  EXPECT_TRUE(facade.markers.valid);
  // Storing again must reuse the valid bytes, so this extra byte survives the second store.
  // Packing anew would lose it.
  facade.markers.stored.push_back(0xee);  // a mark: kept while nothing changes
  tovrane::value_writer second = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  facade.store_markers(second);
  EXPECT_EQ(facade.markers.stored.back(), 0xee);
  // The reset takes unit 6 out of the set. That change invalidates the bytes, so the third store
  // packs them anew and the mark is gone.
  six->marker_state.reset(facade);
  tovrane::value_writer third = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  facade.store_markers(third);
  EXPECT_EQ(facade.markers.stored, (std::vector<std::uint8_t>{0x08, 0x80}));
}

TEST_F(MarkerTest, ApplyingASetOverRegisteredMarkersKeepsTheSetAndTheFlagsInAgreement) {
  ui::implement_t& facade = Facade();
  facade.mode = 0;
  const auto kept = AddMarked(4, 4);
  const auto dropped = AddMarked(5, 5);
  const auto always = AddMarked(6, 13);
  kept->marker_state.selected = dropped->marker_state.selected = true;
  facade.refresh_markers(false);
  // Unit 6 is of kind 13: registered by its flag, but not listed in the set.
  ASSERT_EQ(tovrane::data::lazy_access(facade.markers), (tovrane::data::int_set{4, 5}));
  // Unit 4 is in both the old and the new set, so clearing the old registrations must not lose it.
  // Unit 5 is in the old one alone and has to lose its flag as well as its entry.
  facade.apply_markers({4}, false);
  EXPECT_EQ(tovrane::data::lazy_access(facade.markers), (tovrane::data::int_set{4})) << "the next backup keeps 4";
  EXPECT_TRUE(kept->marker_state.shown && kept->marker_state.registered);
  EXPECT_FALSE(dropped->marker_state.shown || dropped->marker_state.registered);
  EXPECT_TRUE(always->marker_state.shown && always->marker_state.registered);
}

TEST_F(MarkerTest, AMarkerEntryOfDeepNestingOrAnotherKindRestoresNone) {
  ui::implement_t& facade = Facade();
  // Reading this with one nested call per level would go 200000 calls deep and could exhaust the
  // stack.
  const std::vector<std::uint8_t> nested(200000, 0x08);  // arrays in arrays, never closed
  for (const bool as_bytes : {true, false}) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    tovrane::value_writer_put_string(writer, "marker", -1);
    if (as_bytes) {
      tovrane::value_writer_put_binary(writer, nested.data(), nested.data() + nested.size());
    } else {
      // The entry has the right name but holds text instead of bytes, and must not be taken for
      // unit 7.
      tovrane::value_writer_put_string(writer, "7", -1);
    }
    const std::vector<std::uint8_t> backup = tovrane::value_writer_take(writer);
    const std::uint8_t* cursor = backup.data();
    const tovrane::value_node root = tovrane::parse_value(cursor, backup.data() + backup.size(), false);
    EXPECT_TRUE(facade.take_markers(root).empty()) << as_bytes;
  }
}

}  // namespace
