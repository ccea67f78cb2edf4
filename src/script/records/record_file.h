// The user files of the read-text and choice records: loaded once per run when they exist, read
// whole with a damaged file taken as an empty record, and written through the safe writer.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovrane::script::records {

// Takes a file's bytes into a record; false when they do not fit together.
using RecordParser = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// Reads the file and hands its bytes to `parse`; false when the file is unreadable. Bytes that
// `parse` refuses are logged as a damaged record and leave the record empty.
bool load_record_file(const std::u16string& path, const RecordParser& parse);
// The first use in a run: user file `file`, when it exists, through `load`; then `loaded` is set.
// False, `loaded` left clear, when the file is there but cannot be read.
bool load_user_record_once(std::uint8_t& loaded, int file, bool (*load)(const std::u16string& path));
// The record's bytes written to the path (temporary file, then rename); false without a path.
bool save_record_file(const std::u16string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tovrane::script::records
