// Ids and seeds of new units, the backup of a unit and its restore through the factories, and
// the reseed of a unit's generator.
#include "battle/unit/unit_records.h"

#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"
#include "data/tagged_documents.h"
#include "platform/kernel/clock.h"
#include "support/tagged_document.h"

namespace unit_test {
namespace {

using test_support::TaggedDocument;
using tovrane::Xorshift::xorshift_t;

// The high word is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
// undefined.
xorshift_t<64> Seeds(std::uint32_t low, std::uint32_t high) {
  return xorshift_t<64>{(std::uint64_t{high} << 32) | low};
}

TEST(ObjectIds, CarryTheTopByteAndWrapAfterTwentyFourBits) {
  std::uint32_t counter = 0;
  EXPECT_EQ(allocate_object_id(counter), 0x20000000);
  EXPECT_EQ(counter, 1u);
  // Only the low 24 bits of the counter enter the id: 0x01000005 loses its top byte, and 0x20
  // takes that place. Ids therefore repeat after 2^24 allocations.
  counter = 0x01000005;
  EXPECT_EQ(allocate_object_id(counter), 0x20000005);
}

// Rotating a zero word gives zero whatever the id, so two different ids end in the same state.
// That state is not zero, which matters because an xorshift generator started at zero yields only
// zeros.
TEST(UnitSeeds, AZeroFloorSeedGivesThePublishedState) {
  EXPECT_EQ(unit_seeds(0x20000000, {}), Seeds(0xCBBF7A44u, 0x139408Du));
  EXPECT_EQ(unit_seeds(0x20001234, {}), Seeds(0xCBBF7A44u, 0x139408Du));
}

// The high half of the state comes from q, the id divided by 7, and the low half from the id
// itself; each picks a floor word and a rotation. For 0x20000000 word 0 is 1, so the halves are 1
// << 4 = 16 and 1 << 16 = 0x10000. The words are small enough that no bit wraps round.
TEST(UnitSeeds, RotateTheFloorSeedWordsByTheId) {
  const std::array<std::uint32_t, 4> floor{1, 2, 3, 4};
  // a = 0x20000000: q = 76695844 (word 0, rotation 4); a mod 4 = 0, a mod 31 = 16.
  EXPECT_EQ(unit_seeds(0x20000000, floor), Seeds(0x10000u, 16u));
  // a = 0x20000001: the same q; word 1 rotated by 17.
  EXPECT_EQ(unit_seeds(0x20000001, floor), Seeds(0x40000u, 16u));
  // a = 7: q = 1 (word 1 rotated by 1); word 3 rotated by 7.
  EXPECT_EQ(unit_seeds(7, floor), Seeds(4u << 7, 4u));
}

class UnitBackup : public UnitTest {
 protected:
  data_test::bytes Backup(const unit_t& unit) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    unit.write(writer);
    return tovrane::value_writer_take(writer);
  }
  std::shared_ptr<unit_t> Restore(const std::string& bytes) {
    // The bytes go into a member, so anything the parsed document refers to in them stays valid
    // after this call, until the next Restore replaces them.
    document_.assign(bytes.begin(), bytes.end());
    return restore_unit(system, data_test::parse_document(document_));
  }

 private:
  data_test::bytes document_;
};

TEST_F(UnitBackup, ARestoredUnitGetsANewIdAndKeepsTheRest) {
  // With non-zero words the derived seeds depend on the id. The restored unit has another id, so
  // equal seeds below show that they were read from the backup and not derived again.
  system.floor_seed = {0x12345678u, 0x9ABCDEF0u, 7u, 9u};
  const auto unit = Make(kPlainUnit, 0x302, {5, 6});
  unit->dir = 6;
  unit->general = -77;
  // Only the ai part is set. The backup then writes that part alone, and the restored unit must
  // come back with an ai and without a pc.
  unit->ai = std::make_shared<logic::ai_t>();
  const data_test::bytes bytes = Backup(*unit);
  EXPECT_EQ(services.ai_writes, 1);
  EXPECT_EQ(services.pc_writes, 0);
  const std::shared_ptr<unit_t> restored = Restore(std::string(bytes.begin(), bytes.end()));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(services.last_factory, "valet");
  EXPECT_NE(restored->id, unit->id);
  EXPECT_EQ(restored->base_info, unit->base_info);
  EXPECT_EQ(restored->area(), unit->area());
  EXPECT_EQ(restored->dir, 6);
  EXPECT_EQ(restored->seeds, unit->seeds);
  // The type survives as a whole, including the bits that play no part in choosing the factory.
  EXPECT_EQ(restored->type, 0x302u);
  EXPECT_NE(restored->ai, nullptr);
  EXPECT_EQ(restored->pc, nullptr);
  EXPECT_EQ(restored->general, -77);
}

TEST_F(UnitBackup, MissingValuesTakeTheirDefaults) {
  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("race").Signed(kPlainUnit).Key("type").Unsigned(0x100);
  const std::shared_ptr<unit_t> restored = Restore(doc.Bytes());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->dir, 4);
  EXPECT_EQ(restored->area().left, 0);
  EXPECT_EQ(restored->area().top, 0);
  // The default state has a zero low half but a non-zero high half, so a unit without stored seeds
  // still has a working generator.
  EXPECT_EQ(restored->seeds, Seeds(0u, 0x139408Du));
  EXPECT_EQ(restored->general, 0);
}

TEST_F(UnitBackup, ValuesOfTheWrongShapeTakeTheDefaults) {
  // The signed -1 is accepted as a type with every bit set, so bits 0 and 1 are both present and
  // the player's bit decides. The direction 2.5 is not cut to 2 but replaced by the default 4.
  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("race").String("x").Key("type").Signed(-1).Key("dir").Double(2.5).Key("x").String("far");
  doc.Key("seeds").String("s").Key("general").Signed(5).Key("valet").Signed(9).Key("npc").Signed(3);
  const std::shared_ptr<unit_t> restored = Restore(doc.Bytes());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(services.last_factory, "player") << "type -1 has bit 0";
  // An unreadable race does not refuse the unit. It is restored without a base record, so code
  // that uses base_info after a restore has to allow for null.
  EXPECT_EQ(restored->base_info, nullptr);
  EXPECT_EQ(restored->dir, 4);
  EXPECT_EQ(restored->area().left, 0);
  EXPECT_EQ(restored->seeds, Seeds(0u, 0x139408Du));
  // A plain signed 5 also counts as the wrong shape for this key, so it gives 0.
  EXPECT_EQ(restored->general, 0);
}

// Cells far past any floor would overflow as soon as a size or a step is added: the record goes.
TEST_F(UnitBackup, ACellOutOfTheStoredRangeRefusesTheUnit) {
  // The stored range is 2^24 = 16777216 cells either way, limits included. The last pair is a
  // single cell past it, and the others are the extremes of the integer type.
  for (const auto& [key, value] : {std::pair{"x", INT32_MAX}, {"z", INT32_MAX}, {"x", INT32_MIN}, {"z", (1 << 24) + 1}}) {
    TaggedDocument doc = TaggedDocument::Object();
    doc.Key("race").Signed(kPlainUnit).Key("type").Unsigned(0x100).Key(key).Signed(value);
    EXPECT_EQ(Restore(doc.Bytes()), nullptr) << key << " " << value;
  }
  // The message gives both coordinates; z was missing from that record and appears as its default
  // 0.
  EXPECT_NE(Log().find(u"unit backup refused: cell (2147483647, 0) out of range."), std::u16string::npos);
  TaggedDocument edge = TaggedDocument::Object();
  edge.Key("race").Signed(kPlainUnit).Key("type").Unsigned(0x100).Key("x").Signed(1 << 24).Key("z").Signed(-(1 << 24));
  const std::shared_ptr<unit_t> kept = Restore(edge.Bytes());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->area().left, 1 << 24);
}

struct FactoryCase {
  const char* name;
  std::uint32_t type;
  const char* factory;
};

class RestoreFactory : public UnitBackup, public testing::WithParamInterface<FactoryCase> {};

TEST_P(RestoreFactory, TheTypeChoosesTheFactory) {
  TaggedDocument doc = TaggedDocument::Object();
  // The npc bytes are present in every case, also for the player and the ally, so their presence
  // must not influence the choice.
  doc.Key("race").Signed(kPlainUnit).Key("type").Unsigned(GetParam().type).Key("npc").Binary("ab");
  ASSERT_NE(Restore(doc.Bytes()), nullptr);
  EXPECT_EQ(services.last_factory, GetParam().factory);
}

// Bit 0 selects the player and bit 1 the ally. With neither bit set the enemy factory is used,
// which covers both 0x100 and 0.
INSTANTIATE_TEST_SUITE_P(Types, RestoreFactory,
                         testing::Values(FactoryCase{"Player", 0x101, "player"}, FactoryCase{"Ally", 0x102, "valet"},
                                         FactoryCase{"Enemy", 0x100, "enemy"}, FactoryCase{"Zero", 0, "enemy"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitBackup, AnAllyWithoutValetValuesGetsTheirDefaultsAndAnEnemyItsBytes) {
  TaggedDocument ally = TaggedDocument::Object();
  ally.Key("type").Unsigned(2);
  ASSERT_NE(Restore(ally.Bytes()), nullptr);
  EXPECT_EQ(services.valet_args, std::make_tuple(0xFFFFFFFEu, false, 0));
  TaggedDocument enemy = TaggedDocument::Object();
  // This record has no type at all. The missing type leads to the enemy factory, which receives
  // the npc bytes unchanged.
  enemy.Key("npc").Binary("xyz");
  ASSERT_NE(Restore(enemy.Bytes()), nullptr);
  EXPECT_EQ(services.npc_bytes, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST_F(UnitTest, ReseedDiscardsTheCountOfCallsAndClock) {
  platform::test::ManualClock clock;
  // 515 ms hold nine whole steps of 55 ms; the remaining 20 ms must not count.
  clock.AdvanceMilliseconds(55 * 9 + 20);
  has_seeds_t seeds(Seeds(1234u, 5678u));
  xorshift_t<64> expected = seeds.seeds;
  // The call count is read before reseed raises it, and it need not be 0 because earlier calls may
  // have run in the same process. With c = 0 nine draws are discarded; with c = 4 the sum is 13
  // and none are.
  const std::uint32_t c = reseed_calls();
  seeds.reseed();
  expected.discard((c + 9u) % 13u);
  EXPECT_EQ(seeds.seeds, expected);
  EXPECT_EQ(reseed_calls(), c + 1);
  // A unit's own reseed keeps its state.
  const auto unit = Make(kPlainUnit);
  const xorshift_t<64> before = unit->seeds;
  unit->reseed();
  EXPECT_EQ(unit->seeds, before);
}

}  // namespace
}  // namespace unit_test
