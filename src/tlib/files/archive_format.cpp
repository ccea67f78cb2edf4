// Decoding PAK records and the checked walk over an inflated index.
#include "tlib/files/archive_format.h"

#include <cstring>

#include "tlib/files/stored_fields.h"

namespace {

// Deeper nesting than this is refused rather than risking the worker's stack.
constexpr int kMaxDepth = 128;
// Deflate cannot expand a stream by more than about 1032 to 1; anything beyond is a lie.
constexpr std::uint64_t kMaxRatio = 1040;

// One walk's state, shared by all levels of the recursion. The cursor only moves forward, so once
// a folder's children are walked it already stands at the folder's next sibling.
struct Walk {
  const BYTE* cursor;
  const BYTE* end;
  std::uint64_t data_bytes;
  std::vector<PakIndexItem>& items;
};

const char* CheckFile(const PakEntry& entry, std::uint64_t data_bytes) {
  // Subtracting after the first test cannot wrap below zero, and adding offset and size could
  // overflow. With 100 data bytes and 30 packed, offset 70 passes and 71 fails.
  if (entry.packed_size > data_bytes || entry.data_offset > data_bytes - entry.packed_size)
    return "entry data past the end of the archive";
  // Readers narrow the size to a DWORD, so a larger one would be cut.
  if (entry.size > 0xFFFFFFFBull) return "entry too large";
  // Ten packed bytes allow at most 10 * 1040 + 1024 = 11424 unpacked.
  if (entry.size > entry.packed_size * kMaxRatio + 1024) return "entry size beyond its stream";
  return nullptr;
}

const char* WalkLevel(Walk& walk, std::uint32_t count, int depth) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // Nothing is reserved from the stated count, so an overlong one simply ends here when the
    // bytes run out.
    if (static_cast<std::size_t>(walk.end - walk.cursor) < PakEntrySize) return "entry past the end of the index";
    const PakEntry entry = ReadPakEntry(walk.cursor);
    const BYTE* const name = walk.cursor + PakEntrySize;
    const void* const zero = std::memchr(name, 0, static_cast<std::size_t>(walk.end - name));
    if (zero == nullptr) return "name past the end of the index";
    const BYTE* const name_end = static_cast<const BYTE*>(zero);
    if (name_end == name) return "empty name";
    // A folder goes in before its children; the merge relies on that order to tell which items
    // belong to it.
    walk.items.push_back({entry, std::string_view(reinterpret_cast<const char*>(name), static_cast<std::size_t>(name_end - name))});
    walk.cursor = name_end + 1;
    if (entry.is_directory()) {
      // The root level is depth 0, so a folder found at depth 128 is refused even when it is
      // empty.
      if (depth >= kMaxDepth) return "folders nested too deeply";
      if (const char* fault = WalkLevel(walk, entry.child_count(), depth + 1)) return fault;
    } else if (const char* fault = CheckFile(entry, walk.data_bytes)) {
      return fault;
    }
  }
  return nullptr;
}

}  // namespace

PakHeader ReadPakHeader(const BYTE* bytes) {
  PakHeader header{};
  std::memcpy(header.signature, bytes, 4);
  header.header_size = stored::GetU16(bytes + 4);
  header.name_encoding = stored::GetU16(bytes + 8);
  header.must_be_zero = stored::GetU16(bytes + 10);
  return header;
}

PakIndexBlock ReadPakIndexBlock(const BYTE* bytes) {
  PakIndexBlock block{};
  block.index_offset = stored::GetU32(bytes);
  block.root_count = stored::GetU32(bytes + 8);
  block.unpacked_size = stored::GetU32(bytes + 12);
  block.packed_size = stored::GetU32(bytes + 16);
  return block;
}

PakEntry ReadPakEntry(const BYTE* bytes) {
  PakEntry entry{};
  entry.data_offset = stored::GetU64(bytes);
  entry.size = stored::GetU64(bytes + 8);
  entry.packed_size = stored::GetU64(bytes + 16);
  entry.attributes = stored::GetU32(bytes + 24);
  entry.last_write.dwLowDateTime = stored::GetU32(bytes + 44);
  entry.last_write.dwHighDateTime = stored::GetU32(bytes + 48);
  return entry;
}

const char* WalkPakIndex(const BYTE* index, std::size_t size, std::uint32_t root_count, std::uint64_t data_bytes,
                         std::vector<PakIndexItem>& items) {
  // After a fault the items hold what was walked up to it, so callers must test the answer before
  // using them.
  items.clear();
  Walk walk{index, index + size, data_bytes, items};
  return WalkLevel(walk, root_count, 0);
}
