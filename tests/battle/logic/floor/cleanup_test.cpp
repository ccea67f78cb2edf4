// The floor clean-up of kind-4 objects with its two order forms, and the identification of an
// item kind.
#include "battle/logic/floor/cleanup.h"

#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/item_identify.h"
#include "battle/logic/support/effect_order_dump.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"

namespace cleanup_test {

using namespace effect_test;

namespace {

class FloorCleanup : public EffectTest {
 protected:
  // Two adjacent kind-4 objects at the front, a stone, a third kind-4 object; their ids.
  std::vector<tovrane::gameid::UNIT_ID> Lay() {
    // The two neighbours at the front matter: a loop that steps on after an erase would skip the
    // second of them. The stone in between shows that the walk goes on past an object it keeps.
    // Ids come back in laying order, with the stone at index 2.
    std::vector<tovrane::gameid::UNIT_ID> ids;
    for (const auto& [master, at] : std::vector<std::pair<std::int32_t, tovrane::horizontal_t<int>>>{
             {kKind4, {2, 2}}, {kKind4, {3, 2}}, {kStone, {4, 2}}, {kKind4, {5, 2}}}) {
      ids.push_back(static_cast<tovrane::gameid::UNIT_ID>(FloorObject(master, at)->id));
    }
    return ids;
  }
  // Ids follow the order of the floor's entries, so comparing them also checks that the survivors
  // are the right ones and not just their number.
  std::vector<std::int32_t> Left() const {
    std::vector<std::int32_t> ids;
    for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
    return ids;
  }
};

TEST_F(FloorCleanup, AdjacentKind4ObjectsAllGoAndTheVersionRisesOnce) {
  const auto ids = Lay();
  // Read after laying, so that only the clean-up can account for the difference. Three objects go,
  // yet the version rises by one, and a second call that finds nothing leaves it alone.
  const std::uint32_t version = system.cells.generation();
  EXPECT_EQ(logic::take_out_kind4_objects(system), (std::vector<tovrane::gameid::UNIT_ID>{ids[0], ids[1], ids[3]}));
  EXPECT_EQ(Left(), std::vector<std::int32_t>{ids[2]});
  EXPECT_EQ(system.cells.generation(), version + 1);
  EXPECT_TRUE(logic::take_out_kind4_objects(system).empty());
  EXPECT_EQ(system.cells.generation(), version + 1) << "nothing went: unchanged";
}

TEST_F(FloorCleanup, TheVersionSkipsZero) {
  FloorObject(kKind4, {2, 2});
  // One step up from 0xFFFFFFFF wraps to 0 in 32 bits; the clean-up passes over that value and
  // ends at 1.
  system.cells.set_generation(0xFFFFFFFFu);
  logic::take_out_kind4_objects(system);
  EXPECT_EQ(system.cells.generation(), 1u);
}

TEST_F(FloorCleanup, TheOrderFormRemovesEachFigureAndTheActionFormErasesThemAtOnce) {
  const auto ids = Lay();
  logic::order_list orders;
  logic::take_out_kind4_objects(system, orders);
  const std::string a = std::to_string(ids[0]), b = std::to_string(ids[1]), c = std::to_string(ids[3]);
  // The order form queues one removal per object, in floor order, and the stone's id does not
  // appear.
  EXPECT_EQ(order_dump::dump_effect_orders(orders),
            "del_unit_actor_t 0 [] 0 1 0 " + a + " 0\n" + "del_unit_actor_t 0 [] 0 1 0 " + b + " 0\n" +
                "del_unit_actor_t 0 [] 0 1 0 " + c + " 0\n");

  // The first clean-up emptied the floor of kind-4 objects, so a second set is laid. The earlier
  // stone is still there but has no effect on the result.
  const auto more = Lay();
  logic::take_out_kind4_objects(system, act_order);
  EXPECT_EQ(order_dump::dump_effect_suborders(act_order), "erase_actors_t [" + std::to_string(more[0]) + "," +
                                                              std::to_string(more[1]) + "," + std::to_string(more[3]) +
                                                              "] empty 0 0\n");
  // A clean-up that finds nothing must not add an erase with an empty id list, so the count stays
  // at the one suborder from before.
  logic::take_out_kind4_objects(system, act_order);
  EXPECT_EQ(act_order.suborders.size(), 1u) << "nothing more to erase";
}

// ---- identification ----

class ItemIdentify : public EffectTest {
 protected:
  static constexpr std::int32_t kKey = unit_test::kHerb;
  static void Bag(std::vector<std::pair<std::int32_t, std::uint32_t>> records) {
    auto& bag = tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records;
    // The bag is emptied first, so the flags read back line up one to one with the records a test
    // passes in.
    bag.clear();
    for (const auto& [id, flags] : records) {
      tovrane::data::item_t item;
      item.id = id;
      item.flags = flags;
      bag.push_back(item);
    }
  }
  static std::vector<std::uint32_t> Flags() {
    std::vector<std::uint32_t> flags;
    for (const auto& item : tovrane::data::item_table(tovrane::data::item_box::belongings).records) {
      flags.push_back(item.flags);
    }
    return flags;
  }
};

TEST_F(ItemIdentify, AKnownKeyAnswersFalseButItsRecordsAreStillMarked) {
  const std::uint32_t unknown = tovrane::data::item_unidentified;
  const std::uint32_t known = tovrane::data::item_identified;
  // The second record has another id and must stay unidentified; the third carries an extra low
  // bit, which must survive when the unidentified mark gives way to the identified one.
  Bag({{kKey, unknown}, {7, unknown}, {kKey, unknown | 0x01u}});
  EXPECT_TRUE(logic::identify_item_kind(kKey));
  EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{known, unknown, known | 0x01u}));
  // The kind is known by now, but this fresh record is not yet marked. The answer tells whether
  // the kind was newly identified, while the marking happens either way.
  Bag({{kKey, unknown}});
  EXPECT_FALSE(logic::identify_item_kind(kKey)) << "known already";
  EXPECT_EQ(Flags(), std::vector<std::uint32_t>{known});
}

TEST_F(ItemIdentify, KeyZeroChangesNoRecord) {
  // A record with id 0 is put in on purpose: a plain comparison of ids would match it, so its
  // unchanged flags show that key zero is turned away by both functions.
  Bag({{0, tovrane::data::item_unidentified}, {kKey, tovrane::data::item_unidentified}});
  logic::mark_item_record(0);
  EXPECT_FALSE(logic::identify_item_kind(0));
  EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{tovrane::data::item_unidentified, tovrane::data::item_unidentified}));
}

TEST_F(ItemIdentify, TheFooterUpdateIsAFooterLineOfTheFigure) {
  // The test supplies the id 12 and the text; the 7 in the dump is set by the function itself.
  logic::push_footer_update(act_order, static_cast<tovrane::gameid::UNIT_ID>(12), tovrane::wstring_t(u"3"));
  EXPECT_EQ(order_dump::dump_suborders(act_order), "footer_so 7 12 \"3\"\n");
}

}  // namespace
}  // namespace cleanup_test
