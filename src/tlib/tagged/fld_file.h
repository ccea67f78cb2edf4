// Master-data files: fixed-size records after an "FLD0" or "FLD1" header, used in place inside
// the loaded file. A damaged header is reported to the log stream and yields no records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/kernel/types.h"

namespace tovrane {

// The loaded file image with the records inside it.
struct fld_records {
  std::shared_ptr<std::uint8_t[]> buffer;  // the whole file, owned
  std::uint8_t* first = nullptr;           // first record, or null
  std::uint8_t* end = nullptr;             // first + count x record size, or null
};

struct fld_header_result {
  std::uint8_t* first = nullptr;
  std::uint32_t count = 0;
};

// Checks the header of the file bytes [begin, end) for records of `record_size` bytes and logs
// what is wrong, naming the file `name`.
fld_header_result check_fld_header(std::uint8_t* begin, std::uint8_t* end, const WCHAR* name,
                                   std::uint32_t record_size);

// The whole file of a data-file name (the data-file kind of the file names), or null; the
// block has four zero bytes after its `size` bytes.
std::shared_ptr<std::uint8_t[]> load_data_file_bytes(const WCHAR* name, DWORD& size);

// The records of a file image (taken over), with or without a header.
fld_records fld_records_from_image(std::shared_ptr<std::uint8_t[]> image, std::size_t size, const WCHAR* name,
                                   bool has_header, std::uint32_t record_size);

}  // namespace tovrane
