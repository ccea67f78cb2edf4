// Taking over an earlier save: the queued sources loaded and collected, the collection applied
// to a new game, and the items a new game refused listed for the scripts.
#include "script/import/import_apply.h"

#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "script/import/import_buffer.h"
#include "script/import/import_fixture.h"

namespace import_apply_test {

using namespace tovrane::data;
using namespace tovrane::script;
using namespace import_test;

namespace {

// Carries a saved game's items, builds and storage expansions over to a new game and checks what
// arrives, what is refused and what is dropped. set_import_source queues sources,
// apply_import_data loads them and gathers their contents in import_buffer, and apply_imported
// moves that collection into the current tables. NewGame belongs between the last two steps: it
// resets the tables, while the collection outlives it. Some tests skip the saves and fill the
// tables or the buffer directly.
constexpr std::int32_t kImportEverything = kImportDiscard | kImportProgress;

// SaveSourceGame writes slot 0 but also leaves its contents in the live tables, so a test that
// applies the import has to call NewGame first, or old and imported data would mix.
class ImportApply : public ImportTest {
 protected:
  // This game's save in slot 0: items in all three containers, three valets with their
  // allotments, youriki, ranks and best experiences, a build kept from an earlier import, and
  // two storage expansions.
  void SaveSourceGame() {
    // Differs from the new game's limit of 10, which shows later that the old table is really
    // gone.
    item_table_for_change(item_box::storage).limit = 100;
    item_container_t& bag = item_table_for_change(item_box::belongings);
    // The stack's nonzero second word, the armour's owner 10 and its lock are there to be cleared
    // by the import; the armour's level 4 must survive it.
    bag.records = {SourceItem(kStack, item_unidentified, 3, 0x3FC00000),
                   SourceItem(kArmour, item_equipment | item_locked, 10, 4),
                   SourceItem(kLateRelic, item_equipment, 0, 1), SourceItem(kSword, item_equipment, 0, 1)};
    item_table_for_change(item_box::storage).records = {SourceItem(kRelic, item_equipment, 0, 1),
                                                        SourceItem(kKey, 0, 1, 0),
                                                        SourceItem(kUselessBadge, item_equipment, 0, 1)};
    item_table_for_change(item_box::delivery).records = {SourceItem(kStack, item_unidentified, 2, 0),
                                                         SourceItem(kBadge, item_equipment, 20, 1)};
    valet_table_t& valets = lazy_change(valet_table_holder());
    valets[kValet].master_id = kValet;
    // The first allotment word does not reach the new game: {9, 4, 3, 2} arrives as {0, 4, 3, 2}.
    // The idle valet's {6, 0, 0, 0} therefore holds nothing to take.
    valets[kValet].youkon = {9, 4, 3, 2};
    valets[kAbsentValet].master_id = kAbsentValet;
    valets[kAbsentValet].youkon = {7, 0, 0, 0};
    valets[kIdleValet].master_id = kIdleValet;
    valets[kIdleValet].youkon = {6, 0, 0, 0};
    game_tables_t& tables = game_tables();
    lazy_change(tables.valet_youriki) = {{kValet, 12}, {kAbsentValet, 5}};
    lazy_change(tables.valet_youriki_rank) = {{kValet, 2}};
    // The entry under 0 belongs to no valet and must not turn into a build.
    lazy_change(tables.valet_best_exp) = {{0, 777}, {kValet, 300}};
    build_entry_t kept;
    kept.youriki = 1;
    // Race number 40 belongs to none of the valets here, so this build can reach the new game only
    // by being passed on from the save's own build table.
    lazy_change(build_table_holder()) = {{40, kept}};
    set_ivalue(17, static_cast<std::int32_t>(kTwoExpansions));
    ASSERT_EQ(SaveInto(0), 0);
  }
  // Fills the members by position, so the arguments must keep the order of build_entry_t: best
  // experience, youriki, rank, then the four allotment words.
  static build_entry_t Build(std::int32_t best, std::int32_t youriki, std::int32_t rank,
                             std::array<std::int32_t, 4> values) {
    return {best, youriki, rank, values[0], values[1], values[2], values[3]};
  }
  // Keeps record order and duplicates, so comparisons also check where items were placed.
  static std::vector<std::int32_t> Ids(const item_container_t& container) {
    std::vector<std::int32_t> ids;
    for (const item_t& item : container.records) ids.push_back(item.id);
    return ids;
  }
};

TEST_F(ImportApply, ASaveOfThisGameGivesItsItemsBuildsAndExpansionsToANewGame) {
  SaveSourceGame();
  set_import_source(u"zerin_1", u"Zerin", 0, kImportEverything);
  // The same slot is queued twice with different flags. The discard belongs to the first entry, so
  // it empties the collection before anything is gathered and does not touch the event items of
  // the second.
  set_import_source(u"zerin_1", u"Zerin", 0, kImportEventItems);
  ASSERT_TRUE(apply_import_data());
  EXPECT_TRUE(import_state().queue.empty());

  NewGame();
  EXPECT_EQ(item_table(item_box::storage).limit, 10u);
  // Must come before apply_imported: a valet already in the table receives its build at once,
  // while the build of one not yet there stays in the build table under its race number.
  valet_table_emplace(kValet, 1);
  ASSERT_TRUE(apply_imported());

  const item_container_t& bag = item_table(item_box::belongings);
  // Of the nine saved records three places remain: the stacks of 3 and 2 merge, and the sword, the
  // key, the badge of a class nobody has and the two relics stay out.
  ASSERT_EQ(Ids(bag), (std::vector<std::int32_t>{kStack, kArmour, kBadge}));
  EXPECT_EQ(bag.records[0].stack(), 5) << "both stacks in one";
  EXPECT_EQ(bag.records[0].words[1], 0u) << "the second count cleared";
  EXPECT_EQ(bag.records[0].flags, item_identified);
  EXPECT_EQ(bag.records[1].owner(), 0) << "worn by nobody";
  EXPECT_EQ(bag.records[1].flags, item_equipment | item_identified) << "no longer fixed";
  EXPECT_EQ(bag.records[1].level(), 4);
  EXPECT_EQ(bag.records[2].owner(), 0);
  EXPECT_EQ(item_tables().belongings.valid, 0);

  EXPECT_EQ(valet_record(kValet)->youkon, (std::array<std::int32_t, 4>{0, 4, 3, 2}));
  const game_tables_t& tables = game_tables();
  EXPECT_EQ(valet_youriki_map(game_tables().valet_youriki), (int_map{{kValet, 12}}));
  EXPECT_EQ(valet_youriki_map(game_tables().valet_youriki_rank), (int_map{{kValet, 2}}));
  EXPECT_EQ(valet_youriki_map(game_tables().valet_best_exp), (int_map{{kValet, 300}}));
  EXPECT_EQ(tables.valet_youriki.valid, 0);
  // The absent valet's build waits for it; the idle valet held nothing worth taking.
  EXPECT_EQ(build_table(), (build_table_t{{31, Build(0, 5, 0, {})}, {40, Build(0, 1, 0, {})}}));
  EXPECT_EQ(build_table_holder().valid, 0);

  EXPECT_EQ(item_table(item_box::storage).limit, 20u) << "base 10 and two expansions of 5";
  // The two expansion bits themselves are carried over as well, not just the limit worked out from
  // them.
  EXPECT_EQ(static_cast<std::uint32_t>(get_signed(17)), kTwoExpansions);
  // Lists just the items whose master record forbids the import. The key and the useless badge are
  // left out of the bag without being listed.
  EXPECT_EQ(not_import_set(), (int_set{kLateRelic, kRelic}));
  EXPECT_TRUE(import_buffer().items.empty());
  EXPECT_TRUE(import_buffer().build.empty());
}

TEST_F(ImportApply, TheScriptsListTheRefusedItemsInTheirOrderAndForgetThem) {
  SaveSourceGame();
  ASSERT_TRUE(
      RunLua("_SetImportSource('zerin_1', 'Zerin', 0, 4)\n"
             "applied = tostring(_ApplyImportData())"));
  EXPECT_EQ(Global("applied"), "true");
  NewGame();
  // Has no master record and so no display position, which lets the test see where such an id is
  // sorted.
  lazy_change(game_tables().not_import).insert(9999);
  ASSERT_TRUE(
      RunLua("added = tostring(BTL_ApplyImported())\n"
             "local ids = BTL_GetCannotImportItems()\n"
             "listed = table.concat(ids, ',')\n"
             "BTL_ResetCannotImportItems()\n"
             "after = #BTL_GetCannotImportItems()\n"
             "BTL_SalvageImported()"));
  EXPECT_EQ(Global("added"), "true");
  // Display order is the order of the master file, where 3002 comes before 3001; the set itself
  // would give them by number.
  EXPECT_EQ(Global("listed"), "3002,3001,9999") << "by display order, an id without a record last";
  EXPECT_EQ(Global("after"), "0");
  EXPECT_EQ(game_tables().not_import.valid, 0);
}

TEST_F(ImportApply, AMissingSlotStopsWithTheQueueKept) {
  SaveSourceGame();
  set_import_source(u"zerin_1", u"Zerin", 5, kImportProgress);
  set_import_source(u"zerin_1", u"Zerin", 0, kImportEventItems);
  const std::deque<import_source_t> queued = import_state().queue;
  EXPECT_FALSE(apply_import_data());
  // The second source could have been loaded, but the first one fails and both stay queued, in
  // order, with nothing collected.
  EXPECT_EQ(import_state().queue, queued);
  EXPECT_TRUE(import_buffer().items.empty());
  reset_import_data();
  EXPECT_FALSE(apply_import_data()) << "nothing queued";
}

TEST_F(ImportApply, ASourceFolderWithoutSavesLoadsNothingElsewhere) {
  SaveSourceGame();
  // A loadable save directly under Documents: a search that fell back to that folder when the
  // game's own is missing would find it and wrongly succeed.
  const std::filesystem::path stray = home_.documents() / "save" / "save001.dat";
  std::filesystem::create_directories(stray.parent_path());
  std::filesystem::copy_file(platform::HostPath(slot_save_path(0)), stray);
  set_import_source(u"belthor_2", u"Belthor", 0, kImportProgress);
  EXPECT_FALSE(apply_import_data());
  EXPECT_EQ(import_state().queue.size(), 1u);
  EXPECT_TRUE(import_buffer().items.empty());
}

TEST_F(ImportApply, ASourceOfNoKnownGameGivesOnlyItsItemsOfOtherKinds) {
  SaveSourceGame();
  CopySaveTo("notes_1", 0);
  set_import_source(u"notes_1", u"Notes", 0, kImportProgress);
  ASSERT_TRUE(apply_import_data());
  std::vector<std::int32_t> ids;
  for (const item_t& item : import_buffer().items) ids.push_back(item.id);
  // Gathered container by container: bag, storage, delivery. The two stacks are still separate,
  // and the relics and the key are present, because merging and refusing happen later in
  // apply_imported. The three kind 7 items are missing.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kStack, kArmour, kLateRelic, kRelic, kKey, kStack}));
  EXPECT_TRUE(import_buffer().build.empty());
  EXPECT_EQ(import_buffer().storage_bits, 0u);
}

TEST_F(ImportApply, ADiscardingSourceForgetsWhatCameBefore) {
  SaveSourceGame();
  set_import_source(u"zerin_1", u"Zerin", 0, kImportEventItems);
  // This source takes nothing itself, so the call succeeds with an empty collection.
  set_import_source(u"zerin_1", u"Zerin", 0, kImportDiscard);
  ASSERT_TRUE(apply_import_data());
  EXPECT_TRUE(import_buffer().items.empty());
  set_import_source(u"zerin_1", u"Zerin", 0, kImportEventItems);
  ASSERT_TRUE(apply_import_data());
  std::vector<std::int32_t> ids;
  for (const item_t& item : import_buffer().items) ids.push_back(item.id);
  // The badge nobody can wear is collected too; its class is weighed only when the collection is
  // applied. The sword is of another category and stays behind.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kUselessBadge, kBadge}));
}

TEST_F(ImportApply, ABuildWithNothingButTheFirstAllotmentWordIsNotTaken) {
  valet_table_t& valets = lazy_change(valet_table_holder());
  valets[kValet].master_id = kValet;
  valets[kValet].youkon = {9, 0, 0, 1};
  valets[kIdleValet].master_id = kIdleValet;
  valets[kIdleValet].youkon = {6, 0, 0, 0};
  lazy_change(game_tables().valet_best_exp) = {{0, 777}, {kAbsentValet, 40}};
  // Reads the live tables, so no save is needed.
  collect_progress({64, 1});
  // The last word 1 makes the first valet's allotment worth taking, and then all four words are
  // kept, the 9 included. The absent valet has no record but gets a build from its best experience
  // of 40. The idle valet's lone first word and the entry under 0 give none.
  EXPECT_EQ(import_buffer().build, (build_table_t{{30, Build(0, 0, 0, {9, 0, 0, 1})}, {31, Build(40, 0, 0, {})}}));
}

TEST_F(ImportApply, AnEmptyCollectionAddsNothingAndStillEmptiesTheBuilds) {
  build_entry_t kept;
  kept.youriki = 3;
  lazy_change(build_table_holder()) = {{30, kept}};
  // False means that nothing was added, yet the existing build for race number 30 is gone: the
  // builds are replaced by the collection's, even when it has none.
  EXPECT_FALSE(apply_imported());
  EXPECT_TRUE(build_table().empty());
  EXPECT_EQ(build_table_holder().valid, 0);
  EXPECT_TRUE(item_table(item_box::belongings).records.empty());
}

TEST_F(ImportApply, AFullBagTakesWhatFitsAndTheRestIsDropped) {
  NewGame();
  // Set after NewGame, which would otherwise put the limit back.
  item_table_for_change(item_box::belongings).limit = 1;
  import_buffer().items = {SourceItem(kArmour, item_equipment, 10, 1), SourceItem(kStack, 0, 3, 0)};
  // The armour takes the single place and the stack finds none. The answer is still true, and the
  // buffer is emptied, so the stack cannot be fetched by a later call.
  EXPECT_TRUE(apply_imported());
  EXPECT_EQ(Ids(item_table(item_box::belongings)), (std::vector<std::int32_t>{kArmour}));
  EXPECT_TRUE(import_buffer().items.empty());
}

}  // namespace

}  // namespace import_apply_test
