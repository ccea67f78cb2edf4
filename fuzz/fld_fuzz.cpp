// Master-data files: the header checks and the record range, with and without a header, for a
// record size the first byte chooses; every record in range is read.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "tlib/tagged/fld_file.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t record_size = 1 + data[0] % 128;
  for (const bool header : {true, false}) {
    std::shared_ptr<std::uint8_t[]> image(new std::uint8_t[size - 1 + 4]());
    std::memcpy(image.get(), data + 1, size - 1);
    const tovrane::fld_records records =
        tovrane::fld_records_from_image(std::move(image), size - 1, u"fuzz.fld", header, record_size);
    if (records.first) fuzz::Consume(records.first, static_cast<std::size_t>(records.end - records.first));
  }
  return 0;
}
