// The key configuration's file (user file 910): the bytes read as the configuration; what was
// read is checked and texted for every command, written, and must read back to the same entries.
#include <cstdlib>
#include <vector>

#include "data/config/key_config.h"
#include "fuzz_support.h"

namespace {

using tovrane::data::KEYCFG;

bool SameEntries(const std::vector<KEYCFG::entry_t>& a, const std::vector<KEYCFG::entry_t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].command != b[i].command || a[i].value != b[i].value) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KEYCFG config;
  if (!config.read_file_bytes(data, size)) return 0;
  const std::vector<KEYCFG::entry_t> entries = config.entries();
  for (const KEYCFG::entry_t& entry : entries) fuzz::Consume(entry.value);
  for (const int command : {1, 2, 3, 6, 7, 14, 50, 57, 100, 109}) {
    const KEYCFG::check_result_t check = config.check_key(command, size > 0 ? data[0] : 0);
    fuzz::Consume(static_cast<std::uint64_t>(check.status) + check.commands.size());
    std::vector<std::int32_t> list;
    fuzz::Consume(config.conflicts(list, 2, command, size > 1 ? static_cast<std::int8_t>(data[1]) : 0));
  }
  for (int i = 0; i < 6; ++i) fuzz::Consume(config.group_a(i).keyboard_overlaps.size() + config.group_a(i).pad_overlaps.size());
  const std::vector<std::uint8_t> written = config.file_bytes();
  KEYCFG again;
  if (!again.read_file_bytes(written.data(), written.size()) || !SameEntries(again.entries(), entries)) std::abort();
  return 0;
}
