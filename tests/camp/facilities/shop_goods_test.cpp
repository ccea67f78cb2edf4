// The shop's offer from the script's numbers: shop ids by mode, unit ids, the extra unit and its
// limit in a selling shop, repeated units offered once, and the unit table's order.
#include <gtest/gtest.h>

#include <vector>

#include "camp/facilities/facilitator.h"
#include "data/info/master_tables_fixture.h"

namespace shop_goods_test {
namespace {

using test_support::Fld1;
using test_support::FldRecord;

// In the unit table's file order (its order key): C, the extra unit, B, A, D.
constexpr std::int32_t kGoodA = 0x02000010, kGoodB = 0x02000011, kGoodC = 0x02000012, kGoodD = 0x02000013;
constexpr std::int32_t kExtra = tovrane::camp::shop_extra_unit_id;

std::vector<std::int32_t> Ids(const std::vector<const tovrane::info::unitinf_t*>& units) {
  std::vector<std::int32_t> ids;
  for (const tovrane::info::unitinf_t* unit : units) ids.push_back(unit->id());
  return ids;
}

class ShopGoodsTest : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    std::vector<FldRecord> units;
    for (const std::int32_t id : {kGoodC, kExtra, kGoodB, kGoodA, kGoodD}) units.push_back(FldRecord(76).Set(0, id));
    WriteTable("btUnit", Fld1(76, units));
    // Shop 3 lists A, B, C over two records; shop 4 lists D. Exchange 3 lists D.
    WriteTable("btShop", Fld1(20, {FldRecord(20).Set(0, 3).Set(4, kGoodA).Set(8, kGoodB),
                                   FldRecord(20).Set(0, 4).Set(4, kGoodD),
                                   FldRecord(20).Set(0, 3).Set(4, kGoodC)}));
    WriteTable("btExchange", Fld1(20, {FldRecord(20).Set(0, 3).Set(4, kGoodD)}));
  }
};

TEST_F(ShopGoodsTest, NegativeNumbersInASellingShopSetTheLimitAndAddOneExtraUnit) {
  const tovrane::camp::shop_goods_t goods = tovrane::camp::build_shop_goods(0, {-5, -9, 3});
  EXPECT_EQ(goods.extra_limit, 9);
  ASSERT_NE(goods.extra_unit, nullptr);
  EXPECT_EQ(goods.extra_unit->id(), kExtra);
  EXPECT_NE(goods.extra_unit.get(), tovrane::info::unitinf_find(kExtra)) << "the shop holds its own copy";
  EXPECT_EQ(Ids(goods.units), (std::vector<std::int32_t>{kGoodC, kExtra, kGoodB, kGoodA}));
  EXPECT_EQ(goods.units[1], goods.extra_unit.get());
}

TEST_F(ShopGoodsTest, AnExchangeIgnoresNegativeNumbersAndReadsTheExchangeTable) {
  const tovrane::camp::shop_goods_t goods = tovrane::camp::build_shop_goods(2, {-5, -9, 3});
  EXPECT_EQ(goods.extra_limit, 0);
  EXPECT_EQ(goods.extra_unit, nullptr);
  EXPECT_EQ(Ids(goods.units), (std::vector<std::int32_t>{kGoodD}));
}

TEST_F(ShopGoodsTest, UnitIdsJoinTheOfferAndRepeatedUnitsAreOfferedOnce) {
  const tovrane::camp::shop_goods_t goods = tovrane::camp::build_shop_goods(0, {kGoodD, 3, kGoodA, 4, 0x02000999});
  EXPECT_EQ(Ids(goods.units), (std::vector<std::int32_t>{kGoodC, kGoodB, kGoodA, kGoodD}));
}

TEST_F(ShopGoodsTest, ASingleNumberIsAListOfOne) {
  const std::shared_ptr<tovrane::camp::shop_t> shop = std::make_shared<tovrane::camp::shop_t>(0, std::vector<std::int32_t>{4});
  EXPECT_EQ(Ids(shop->goods.units), (std::vector<std::int32_t>{kGoodD}));
  EXPECT_EQ(shop->money_mode, 0);
  EXPECT_EQ(tovrane::camp::build_shop_goods(5, {3}).units.size(), 0u) << "other modes read no shop table";
}

TEST(ShopGoodsOrder, EqualOrderKeysKeepTheirFirstPlacesInTableOrder) {
  std::vector<tovrane::info::unitinf_t> records(4);
  const std::array<std::int32_t, 4> ids{1, 2, 3, 4};
  const std::array<std::int32_t, 4> keys{5, -1, 5, 5};
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].set_field<std::int32_t>(0, ids[i]);
    records[i].set_field<std::int32_t>(64, keys[i]);
  }
  // Listed 4, 3, 1, 2, 4, 1: the repeats go, the negative key leads, the rest keep 4, 3, 1.
  std::vector<const tovrane::info::unitinf_t*> units{&records[3], &records[2], &records[0],
                                                     &records[1], &records[3], &records[0]};
  tovrane::camp::order_shop_goods(units);
  EXPECT_EQ(Ids(units), (std::vector<std::int32_t>{2, 4, 3, 1}));
}

}  // namespace
}  // namespace shop_goods_test
