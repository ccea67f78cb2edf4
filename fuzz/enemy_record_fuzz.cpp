// An enemy's stored record from a battle backup ("npc"): the bytes read as the record, written
// and read again to the same bytes; then an enemy restored from them, its carried items and
// stock walked, and its record written again the same way.
#include <cstdlib>
#include <span>
#include <vector>

#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane;
using namespace tovrane::battle::unit;

std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& bytes) {
  enemy_record_holder holder;
  data::lazy_load_stored(holder, bytes);
  data::lazy_change(holder);
  return data::lazy_stored(holder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  const std::vector<std::uint8_t> first = Stored(input);
  if (Stored(first) != first) std::abort();

  const std::shared_ptr<battle::system_t> system_owner = battle::test::make_bare_system();
  battle::system_t& system = *system_owner;
  creation_record_t record;
  record.system = &system;
  record.type = 0x100;
  const auto enemy = std::make_shared<enemy_unit_t>(record, std::span<const std::uint8_t>(input));
  std::size_t carried = 0;
  enemy->any_item([&](const data::item_t& item) {
    carried += static_cast<std::size_t>(item.id != 0);
    return false;
  });
  const std::int32_t values[] = {enemy->level(), enemy->best_level(), enemy->stock(nullptr),
                                  enemy->add_stock(static_cast<std::int32_t>(size))};
  fuzz::Consume(values, sizeof(values));
  fuzz::Consume(&carried, sizeof(carried));
  const double hp[] = {enemy->hp_raw(), enemy->max_hp()};
  fuzz::Consume(hp, sizeof(hp));
  if (enemy->is_dying() && enemy->hp_raw() >= enemy->max_hp() && enemy->max_hp() >= 1.0) std::abort();
  enemy->clear_items();
  const std::vector<std::uint8_t> written = data::lazy_stored(enemy->record);
  if (Stored(written) != written) std::abort();
  return 0;
}
