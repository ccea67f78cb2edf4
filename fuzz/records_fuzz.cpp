// The read-text and choice records' files (user files 900 and 901): the same bytes parsed as
// both, every name, bit and value read; what was read is written and must parse back to the
// same bytes.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "script/records/choice_record.h"
#include "script/records/read_record.h"

namespace {

using namespace tovrane::script;

void ReadRecord(const std::uint8_t* data, std::size_t size) {
  std::vector<ReadRecordEntry> entries;
  if (!read_record_parse(data, size, entries)) return;
  for (const ReadRecordEntry& entry : entries) {
    fuzz::Consume(entry.script.data(), entry.script.size() * sizeof(char16_t));
    fuzz::Consume(entry.bits.data(), entry.bits.size());
  }
  const std::vector<std::uint8_t> written = read_record_bytes(entries);
  std::vector<ReadRecordEntry> again;
  if (!read_record_parse(written.data(), written.size(), again) || read_record_bytes(again) != written) std::abort();
}

void ChoiceRecord(const std::uint8_t* data, std::size_t size) {
  std::vector<ChoiceRecordEntry> entries;
  if (!choice_record_parse(data, size, entries)) return;
  for (const ChoiceRecordEntry& entry : entries) {
    fuzz::Consume(entry.script.data(), entry.script.size() * sizeof(char16_t));
    for (const std::vector<std::uint32_t>& values : entry.menus) {
      fuzz::Consume(values.data(), values.size() * sizeof(std::uint32_t));
    }
  }
  const std::vector<std::uint8_t> written = choice_record_bytes(entries);
  std::vector<ChoiceRecordEntry> again;
  if (!choice_record_parse(written.data(), written.size(), again) || choice_record_bytes(again) != written) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadRecord(data, size);
  ChoiceRecord(data, size);
  return 0;
}
