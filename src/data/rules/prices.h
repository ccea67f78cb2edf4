// Prices: the level-price progression by level, the buying price of an item (its base price,
// its level and appends for weapons and protectors, the next expansion for an expansion item)
// and its selling price. Read from the battle configuration; main thread only.
#pragma once

#include <cstdint>

#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"

namespace tovrane::data {

// 0 below level 1; configuration entry 11 from entry 10 on; else the progression's price.
std::int32_t level_price(std::int32_t level);

// Buying price: 0 for types outside 6-11; stackables their base price, or the next expansion's
// price for an expansion item; types 7-9 their base price, for types 7 and 8 raised by the
// item's level and by configuration entry 16 per append.
std::int32_t item_price(const info::unitinf_t& master, const item_t* item);

// Selling price: 0 below a buying price of 1; else the buying price times entry 14 (types 7
// and 8) or 15 (others), at least 1.
std::int32_t item_sell_price(const info::unitinf_t& master, const item_t* item);

}  // namespace tovrane::data
