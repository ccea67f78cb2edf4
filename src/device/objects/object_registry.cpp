// The object lock, the object and container lists and the key index.
#include "device/objects/object_registry.h"

#include <algorithm>
#include <unordered_map>
#include <vector>


namespace tovrane {
namespace {

// Built on the first call, so the index is usable however early in the program an object
// registers. The vector under a key keeps the order of entry, which FindIndexed relies on.
std::unordered_map<std::u16string, std::vector<D3DObject*>>& KeyIndex() {
  static std::unordered_map<std::u16string, std::vector<D3DObject*>> index;
  return index;
}

}  // namespace

CRITICAL_SECTION* GetObjectLock() {
  // The language runs this initialiser once, even when threads race on the first call. The section
  // is never deleted, so it can still be entered during static destruction.
  static CRITICAL_SECTION* const section = [] {
    auto* made = new CRITICAL_SECTION;
    InitializeCriticalSection(made);
    return made;
  }();
  return section;
}

std::list<D3DObject*>& ObjectList() {
  static std::list<D3DObject*> objects;
  return objects;
}

std::list<D3DMesh*>& ContainerList() {
  static std::list<D3DMesh*> containers;
  return containers;
}

void IndexObject(const std::u16string& key, D3DObject* object) { KeyIndex()[key].push_back(object); }

void UnindexObject(const std::u16string& key, D3DObject* object) {
  const auto found = KeyIndex().find(key);
  if (found == KeyIndex().end()) return;
  std::vector<D3DObject*>& entries = found->second;
  entries.erase(std::remove(entries.begin(), entries.end(), object), entries.end());
  // Dropping the emptied key invalidates the entries reference, so this has to come last.
  if (entries.empty()) KeyIndex().erase(found);
}

D3DObject* FindIndexed(const std::u16string& key) {
  const auto found = KeyIndex().find(key);
  // The pointer comes back without an added reference.
  return found == KeyIndex().end() || found->second.empty() ? nullptr : found->second.front();
}

void ClearObjectIndex() { KeyIndex().clear(); }

}  // namespace tovrane
