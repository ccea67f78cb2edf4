// The cursor table "mainCursor.dat": the bytes parsed into records, each record's texts and
// numbers read.
#include "fuzz_support.h"
#include "shell/cursor/cursor_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const tovrane::shell::CursorRecord& record : tovrane::shell::ParseCursorTable(data, size)) {
    fuzz::Consume(record.display_name.data(), record.display_name.size() * 2);
    fuzz::Consume(record.picture.data(), record.picture.size() * 2);
    fuzz::Consume(static_cast<std::uint64_t>(record.SystemCursor()));
    fuzz::Consume(static_cast<std::uint64_t>(static_cast<std::uint32_t>(record.frame_width)) << 32 |
                  static_cast<std::uint32_t>(record.frame_height));
    fuzz::Consume(record.hot_spots.data(), sizeof record.hot_spots);
    fuzz::Consume(record.animations.data(), sizeof record.animations);
  }
  return 0;
}
