// Merging archive indexes into the directory tree, and walking the tree for a path.
#include "tlib/files/archive_tree.h"

#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/datetime.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_context.h"

namespace tovrane::files {
namespace {

// Turns the flat, depth-first items of one index into nested maps and follows paths through them.
// The position in the items is shared by the whole recursion: MergeLevel takes an item and passes
// it to MergeFolder or MergeFile, and a folder consumes its descendants before its next sibling is
// read. Items must therefore be consumed even when they add nothing. Keys are upper-cased on
// merging and path components are matched exactly, so lookups need upper-cased paths. Nothing here
// locks: callers hold the directory lock for merges and lookups alike.
struct Merge {
  const ArchiveMergeJob& job;
  std::size_t next = 0;
  std::u16string current_folder;
  std::u16string fallback_folder;
};

std::u16string KeyOf(std::string_view name, UINT code_page) {
  std::u16string wide;
  if (code_page == CP_UTF8) {
    wide = platform::Utf8ToUtf16(name);
  } else {
    const int units = MultiByteToWideChar(code_page, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(units > 0 ? units : 0));
    // A name that converts to no units leaves an empty key.
    if (units > 0)
      MultiByteToWideChar(code_page, 0, name.data(), static_cast<int>(name.size()), wide.data(), units);
  }
  return UpperName(wide);
}

// Time counts only between equal priorities: a current-language copy (-1) replaces a newer one
// without language (0). The strict comparison keeps the first merged copy when times are equal.
bool Replaces(const ArchiveNode& node, const PakEntry& entry, std::int16_t priority) {
  if (priority != node.priority) return priority < node.priority;
  return CompareFileTime(&node.entry.last_write, &entry.last_write) < 0;
}

void MergeLevel(Merge& merge, ArchiveMap& target, std::uint32_t count, std::int16_t priority, int depth);

void MergeFolder(Merge& merge, ArchiveMap& target, std::u16string&& key, const PakEntry& entry, std::int16_t priority,
                 int depth) {
  // Only top-level language folders are special. Their children merge straight into the target, so
  // LANG_X\DATA becomes DATA, and passing depth 1 makes a language folder nested inside an
  // ordinary one. Other languages' folders keep their own name and priority 0.
  if (depth == 0 && key.size() >= 5 && platform::EqualsFolded(std::u16string_view(key).substr(0, 5), u"lang_")) {
    if (platform::EqualsFolded(key, merge.current_folder)) return MergeLevel(merge, target, entry.child_count(), -1, 1);
    if (!merge.fallback_folder.empty() && platform::EqualsFolded(key, merge.fallback_folder))
      return MergeLevel(merge, target, entry.child_count(), 1, 1);
  }
  // An existing node keeps its entry, archive and priority; only the children of the new copy are
  // added.
  auto [place, inserted] = target.try_emplace(std::move(key));
  ArchiveNode& node = place->second;
  if (inserted) {
    node.entry = entry;
    node.archive = merge.job.archive;
    node.priority = priority;
  }
  if (!node.children) node.children = std::make_unique<ArchiveMap>();
  MergeLevel(merge, *node.children, entry.child_count(), priority, depth + 1);
}

void MergeFile(Merge& merge, ArchiveMap& target, std::u16string&& key, const PakEntry& entry, std::int16_t priority) {
  auto [place, inserted] = target.try_emplace(std::move(key));
  ArchiveNode& node = place->second;
  if (!inserted && !Replaces(node, entry, priority)) return;
  node.entry = entry;
  node.archive = merge.job.archive;
  node.priority = priority;
  // A file that takes over a folder's name drops the subtree merged there so far.
  node.children.reset();
}

void MergeLevel(Merge& merge, ArchiveMap& target, std::uint32_t count, std::int16_t priority, int depth) {
  // The count covers direct children only. For items A (a folder of one), A\X and B with count 2,
  // the first pass consumes A and A\X and the second takes B.
  for (std::uint32_t i = 0; i < count && merge.next < merge.job.items->size(); ++i) {
    const PakIndexItem& item = (*merge.job.items)[merge.next++];
    std::u16string key = KeyOf(item.name, merge.job.code_page);
    if (item.entry.is_directory()) MergeFolder(merge, target, std::move(key), item.entry, priority, depth);
    else MergeFile(merge, target, std::move(key), item.entry, priority);
  }
}

// The first node of the level whose name matches the pattern (names without a dot get one).
const ArchiveMap::value_type* FindWildcard(const ArchiveMap& level, std::u16string_view pattern) {
  std::u16string name;
  // The map has no fixed order, so which of several matches is returned is unspecified. With the
  // added dot, "*.*" also finds README.
  for (const ArchiveMap::value_type& pair : level) {
    name = pair.first;
    if (name.find(u'.') == std::u16string::npos) name += u'.';
    if (platform::MatchesWildcard(pattern, name)) return &pair;
  }
  return nullptr;
}

}  // namespace

void MergeArchiveIndex(ArchiveMap& root, const ArchiveMergeJob& job) {
  // The language folders are read once, so one setting ranks the whole archive.
  Merge merge{job, 0, CurrentLanguageFolder(), FallbackLanguageFolder()};
  MergeLevel(merge, root, job.root_count, 0, 0);
}

// The result points into the tree and is valid only while that node stays there, so callers copy
// what they need before releasing the lock.
const ArchiveNode* LookUpArchivePath(const ArchiveMap& root, std::u16string_view path, std::u16string* key) {
  while (!path.empty() && platform::IsSeparator(path.front())) path.remove_prefix(1);
  const ArchiveMap* level = &root;
  while (true) {
    std::size_t cut = 0;
    while (cut < path.size() && !platform::IsSeparator(path[cut])) ++cut;
    const std::u16string_view component = path.substr(0, cut);
    if (cut == path.size()) {
      const ArchiveMap::value_type* found = nullptr;
      if (component.find_first_of(u"?*") != std::u16string_view::npos) {
        found = FindWildcard(*level, component);
      } else {
        const auto place = level->find(std::u16string(component));
        if (place != level->end()) found = &*place;
      }
      if (found == nullptr) return nullptr;
      if (key) *key = found->first;
      return &found->second;
    }
    // Wildcards are not expanded here: a folder component must equal its key.
    const auto place = level->find(std::u16string(component));
    if (place == level->end() || !place->second.children) return nullptr;
    level = place->second.children.get();
    path.remove_prefix(cut + 1);
  }
}

}  // namespace tovrane::files
