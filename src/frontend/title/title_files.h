// How the title reads its files: data files (kind 4) named in UTF-8 as scripts and layouts name
// them, read whole, and the existence test that tells a missing file from an unreadable one.
#pragma once

#include <string>
#include <string_view>

#include "tlib/files/zip.h"

namespace tovrane::frontend {

struct TitleFile {
  LocalBlock block;  // null when the file could not be read
  DWORD size = 0;
};

// The path of a file of the given kind (built into its own string, so that the many pictures of
// one layout hold no work buffers until the frame ends); empty when no path can be built.
std::u16string title_file_path(int kind, std::u16string_view name);
// The path of a data file (kind 4).
std::u16string title_data_path(std::string_view name);
TitleFile load_title_file(const std::u16string& path);
bool title_file_exists(const std::u16string& path);

}  // namespace tovrane::frontend
