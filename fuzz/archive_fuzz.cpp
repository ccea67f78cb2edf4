// Data archives: the bytes as an archive file in a scratch folder, opened as the game opens
// its archives, then every file entry its index names found and read whole.
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tlib/files/archive.h"
#include "tlib/files/archive_format.h"
#include "tlib/files/zip.h"
#include "tlib/sys/log.h"

namespace {

// The paths of the file entries an index names ('\' between folders), found as the archive
// walks it; empty when the index is refused.
std::vector<std::u16string> EntryPaths(const std::uint8_t* data, std::size_t size) {
  if (size < PakHeaderSize) return {};
  const PakHeader header = ReadPakHeader(data);
  if (header.header_size > size || size - header.header_size < PakIndexBlockSize) return {};
  const PakIndexBlock block = ReadPakIndexBlock(data + header.header_size);
  const std::uint64_t start = std::uint64_t{header.header_size} + block.index_offset;
  if (start > size || block.packed_size > size - start) return {};
  InflatedBytes index;
  if (InflateExactly(data + start, block.packed_size, block.unpacked_size, index) != 0) return {};
  std::vector<PakIndexItem> items;
  if (WalkPakIndex(index.data(), index.size, block.root_count, size - start - block.packed_size, items)) return {};
  std::vector<std::u16string> paths;
  std::vector<std::pair<std::u16string, std::uint32_t>> folders;  // open folders: path, entries left
  for (const PakIndexItem& item : items) {
    while (!folders.empty() && folders.back().second == 0) folders.pop_back();
    std::u16string path = folders.empty() ? u"" : folders.back().first + u"\\";
    if (!folders.empty()) --folders.back().second;
    path.append(item.name.begin(), item.name.end());  // ASCII in practice; others just miss
    if (item.entry.is_directory())
      folders.emplace_back(path, item.entry.child_count());
    else
      paths.push_back(path);
  }
  return paths;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string archive = fuzz::Wide(fuzz::WriteScratchFile("fuzz.pak", data, size));
  if (OpenArchive(archive.c_str(), nullptr)) {
    std::vector<BYTE> buffer;
    for (const std::u16string& path : EntryPaths(data, size)) {
      FileInfo info;
      fuzz::Consume(FindArchiveEntry(&info, path.c_str()));
      DWORD bytes = 0;
      if (!ReadArchiveFile(path.c_str(), nullptr, 0, &bytes)) continue;
      buffer.resize(std::min<DWORD>(bytes, 1u << 24));
      DWORD got = 0;
      if (ReadArchiveFile(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), &got))
        fuzz::Consume(buffer.data(), got);
    }
  }
  tovrane::files::test::ResetArchives();
  return 0;
}
