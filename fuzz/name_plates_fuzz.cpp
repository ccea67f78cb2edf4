// The name plates "mainName.dat": the bytes parsed into records, each record found again by its
// name and its format applied to a speaker's name.
#include "fuzz_support.h"
#include "script/message/name_plates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<tovrane::script::NamePlateRecord> table = tovrane::script::parse_name_plates(data, size);
  for (const tovrane::script::NamePlateRecord& record : table) {
    const std::u16string text = tovrane::script::name_plate_format(record, record.name);
    fuzz::Consume(text.data(), text.size() * 2);
    fuzz::Consume(static_cast<std::uint64_t>(static_cast<std::uint32_t>(record.x_offset)) << 32 |
                  static_cast<std::uint32_t>(record.style));
  }
  return 0;
}
