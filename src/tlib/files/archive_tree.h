// Inside the archive code: the merged directory tree and the rules that rank its copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tlib/files/archive_format.h"

namespace tovrane::files {

struct ArchiveNode;
using ArchiveMap = std::unordered_map<std::u16string, ArchiveNode>;

struct ArchiveNode {
  PakEntry entry{};
  std::uint16_t archive = 0;
  std::int16_t priority = 0;
  std::unique_ptr<ArchiveMap> children;  // folders only
};

// What one worker merges: the checked items of one archive's index.
struct ArchiveMergeJob {
  std::uint16_t archive;
  UINT code_page;
  std::uint32_t root_count;
  const std::vector<PakIndexItem>* items;
};

// Merges the job's items into root (current language -1, no language 0, "lang_en-US" +1;
// lower wins, then the later time; among equals the first merged stays).
void MergeArchiveIndex(ArchiveMap& root, const ArchiveMergeJob& job);

// The node a path names (upper-cased, relative to the program folder, '\' or '/' between
// components, wildcards in the last one), and its key; null when there is none.
const ArchiveNode* LookUpArchivePath(const ArchiveMap& root, std::u16string_view upper_relative, std::u16string* key);

}  // namespace tovrane::files
