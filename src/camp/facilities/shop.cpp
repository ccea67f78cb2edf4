// The shop: its offer, built once from the script's numbers, its command lists and the
// "Result" it leaves.
#include <algorithm>
#include <unordered_set>

#include "camp/facilities/facilitator.h"
#include "data/info/shop_records.h"
#include "script/variables/script_variables.h"

namespace tovrane::camp {

// Repeats are told by address, not by id, so a shop's own copy of the extra unit and the table's
// record of the same unit can both stay. For B, A, B the second B goes, and A and B are then
// sorted.
void order_shop_goods(std::vector<const info::unitinf_t*>& units) {
  std::unordered_set<const info::unitinf_t*> seen;
  std::erase_if(units, [&seen](const info::unitinf_t* unit) { return !seen.insert(unit).second; });
  std::stable_sort(units.begin(), units.end(), [](const info::unitinf_t* a, const info::unitinf_t* b) {
    return static_cast<std::int32_t>(a->record_order()) < static_cast<std::int32_t>(b->record_order());
  });
}

shop_goods_t build_shop_goods(const std::int32_t mode, const std::vector<std::int32_t>& numbers) {
  shop_goods_t goods;
  bool extra_looked_up = false;
  for (const std::int32_t number : numbers) {
    // The top byte tells the kinds apart: 12 has 0x00 and is a shop id, 0x080200ff has 0x08 and is
    // a unit id, and -5 is 0xfffffffb, so a limit.
    const std::uint32_t top_byte = static_cast<std::uint32_t>(number) >> 24;
    if (top_byte == 0) {
      const std::vector<const info::unitinf_t*> shop = info::shop_goods(number, mode);
      goods.units.insert(goods.units.end(), shop.begin(), shop.end());
    } else if (top_byte == 0xff) {
      if (mode != 0) continue;
      // A top byte of 0xff keeps -number within 1 .. 2^24.
      goods.extra_limit = std::max(goods.extra_limit, -number);
      // The largest limit wins: -3 and then -10 leave 10. The unit itself is looked up once, even
      // if that lookup found nothing.
      if (extra_looked_up) continue;
      extra_looked_up = true;
      if (const info::unitinf_t* const extra = info::unitinf_find(shop_extra_unit_id)) {
        // The copy takes the later writes to the unlock mask instead of the shared table. Being on
        // the heap, it keeps its address when `goods` is moved, so the raw pointer in `units`
        // stays valid.
        goods.extra_unit = std::make_shared<info::unitinf_t>(*extra);
        goods.units.push_back(goods.extra_unit.get());
      }
    } else if (const info::unitinf_t* const unit = info::unitinf_find(number)) {
      goods.units.push_back(unit);
    }
  }
  order_shop_goods(goods.units);
  return goods;
}

shop_t::shop_t(const std::int32_t mode, const std::vector<std::int32_t>& numbers)
    : mode(mode), goods(build_shop_goods(mode, numbers)) {
  set_opened_by_script(true);
  money_mode = mode;
}

// Adds 1 when the player bought goods (`sold`) and 2 when the player sold belongings (`bought`),
// so 3 means both and 0 neither.
shop_t::~shop_t() { script::set_script_var("Result", 2 * (bought ? 1 : 0) + (sold ? 1 : 0)); }

void shop_t::fill_commands(io_t&, bool, const add_command_t& add) {
  if (mode == 0) {
    add(45, true, command_yellow);
    add(46, true, command_yellow);
  } else if (mode == 1 || mode == 2) {
    add(53, true, command_yellow);
  }
  add(35, true, command_white);
  add(43, true, command_white);
}

}  // namespace tovrane::camp
