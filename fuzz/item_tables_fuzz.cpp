// The item containers of a save: the bytes as the stored form of the belongings, the storage
// and the delivery box, each parsed on first access and every record read; then each container
// is written, read back and written again, which must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/item/containers/item_tables.h"
#include "fuzz_support.h"

namespace {

using namespace tovrane::data;

constexpr item_box kBoxes[] = {item_box::belongings, item_box::storage, item_box::delivery};

void ReadRecords(const item_container_t& container) {
  fuzz::Consume(container.limit);
  for (const item_t& item : container.records) {
    fuzz::Consume(static_cast<std::uint32_t>(item.id));
    fuzz::Consume(item.flags);
    fuzz::Consume(item.words.data(), sizeof item.words);
    fuzz::Consume(reinterpret_cast<std::uintptr_t>(item.info));
  }
}

// The container written, loaded again and written once more: the same bytes.
void RoundTrip(const item_box box) {
  item_table_for_change(box);
  const std::vector<std::uint8_t> first = item_container_stored(box);
  item_tables_t& tables = item_tables();
  switch (box) {
    case item_box::belongings: lazy_load_stored(tables.belongings, first); break;
    case item_box::storage: lazy_load_stored(tables.storage, first); break;
    case item_box::delivery: lazy_load_stored(tables.delivery, first); break;
  }
  item_table_for_change(box);
  if (item_container_stored(box) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  item_tables() = {};
  const std::span<const std::uint8_t> bytes(data, size);
  lazy_load_stored(item_tables().belongings, bytes);
  lazy_load_stored(item_tables().storage, bytes);
  lazy_load_stored(item_tables().delivery, bytes);
  for (const item_box box : kBoxes) ReadRecords(item_table(box));
  for (const item_box box : kBoxes) RoundTrip(box);
  item_tables() = {};
  return 0;
}
