// Prices: the level-price progression at its ends, weapons raised by level and appends, sell
// factors with their floor of 1, and expansion items priced by the next btExpansion row.
#include "data/rules/prices.h"

#include <map>

#include "data/progress/progress_fixture.h"
#include "data/state/tables/value_stores.h"

namespace {

using namespace tovrane::data;
using progress_test::ProgressTest;
using test_support::FldRecord;

constexpr std::int32_t kWeapon = 100;
constexpr std::int32_t kFree = 101;
constexpr std::int32_t kExpansion = 102;
constexpr std::int32_t kPricesRing = 103;
constexpr std::int32_t kUnitKind = 104;

// An item master record: type and base price (in tens, the low 21 bits of `equip_classes`).
FldRecord Item(std::int32_t id, std::int32_t type, std::int32_t tens) {
  return FldRecord(76).Set(0, id).Set(12, type).Set(20, tens);
}

class Prices : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteUnits({Item(kWeapon, 7, 100), Item(kFree, 8, 0), Item(kExpansion, 6, 999).Set(32, 7), Item(kPricesRing, 9, 30),
                Item(kUnitKind, 1, 100)});
    WriteTable("btExpansion", test_support::Fld1(4, {FldRecord(4).Set(0, 1), FldRecord(4).Set(0, 700)}));
  }
  // The configuration with the game's defaults for entries 10-16, overridden by `entries`.
  void WriteDefaults(const std::map<int, double>& entries) const {
    std::map<int, double> all{{10, 99}, {11, 999999}, {12, 1.0}, {13, 100}, {14, 1.0}, {15, 1.0}, {16, 1.0}};
    for (const auto& [id, value] : entries) all[id] = value;
    WriteRealConfig(20, all);
  }
  static const tovrane::info::unitinf_t& Master(std::int32_t id) { return *tovrane::info::unitinf_find(id); }
  static item_t Weapon(std::int32_t level, std::array<std::int32_t, 2> appends, std::uint32_t flags = 0) {
    item_t item;
    item.id = kWeapon;
    item.info = &Master(kWeapon);
    item.flags = item_equipment | flags;
    item.set_level(level);
    item.set_append(0, appends[0]);
    item.set_append(1, appends[1]);
    return item;
  }
};

TEST_F(Prices, LevelPricesAtTheEndsOfTheProgression) {
  EXPECT_EQ(level_price(0), 0);
  EXPECT_EQ(level_price(-5), 0);
  EXPECT_EQ(level_price(99), 999999);
  EXPECT_EQ(level_price(500), 999999);
  EXPECT_EQ(level_price(98), (999999 + 100) / 10 * 10) << "above the top price";
  EXPECT_EQ(level_price(1), 1000090 + 97 * 100);
}

TEST_F(Prices, AWeaponWithoutLevelOrAppendsCostsItsBasePrice) {
  WriteDefaults({{14, 0.5}});
  const item_t weapon = Weapon(0, {0, 0});
  EXPECT_EQ(item_price(Master(kWeapon), &weapon), 1000);
  EXPECT_EQ(item_price(Master(kWeapon), nullptr), 1000);
  EXPECT_EQ(item_sell_price(Master(kWeapon), &weapon), 500);
}

TEST_F(Prices, LevelAndAppendsRaiseAWeaponsPrice) {
  WriteDefaults({{16, 1.5}});
  // Level 5: (1000 + level_price(5)) rounded down to tens, then 1.5 per append: two appends, the
  // second one the extra append (the master has one slot).
  const std::int32_t level5 = 1000090 + 93 * 100;
  ASSERT_EQ(level_price(5), level5);
  const item_t weapon = Weapon(5, {3, 0}, item_extra_append);
  EXPECT_EQ(item_price(Master(kWeapon), &weapon), static_cast<std::int32_t>(2.25 * ((1000 + level5) / 10 * 10)));
  EXPECT_EQ(item_price(Master(kWeapon), &weapon), 2273377);
}

TEST_F(Prices, HugeAppendFactorsSaturate) {
  WriteDefaults({{16, 1e30}});
  const item_t weapon = Weapon(0, {3, 0}, item_extra_append);
  EXPECT_EQ(item_price(Master(kWeapon), &weapon), INT32_MAX);
}

TEST_F(Prices, SellPricesKeepAFloorOf1AboveAPriceOf0) {
  WriteDefaults({{15, 0.1}});
  EXPECT_EQ(item_sell_price(Master(kFree), nullptr), 0);
  EXPECT_EQ(item_price(Master(kExpansion), nullptr), 1);
  EXPECT_EQ(item_sell_price(Master(kExpansion), nullptr), 1);
  EXPECT_EQ(item_sell_price(Master(kPricesRing), nullptr), 30);
  EXPECT_EQ(item_price(Master(kUnitKind), nullptr), 0);
}

TEST_F(Prices, AnExpansionItemCostsTheNextRowAnd0PastTheRows) {
  set_ivalue(17, 1 << 12);
  EXPECT_EQ(item_price(Master(kExpansion), nullptr), 700);
  set_ivalue(17, 3 << 12);
  EXPECT_EQ(item_price(Master(kExpansion), nullptr), 0);
}

}  // namespace
