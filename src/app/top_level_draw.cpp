// The top-level draw list.
#include "app/top_level_draw.h"

#include <iterator>
#include <list>

namespace tovrane {
namespace {

struct TopLevelDrawEntry {
  TopLevelDrawFunction function;
  void* object;
};

// A list keeps every other entry valid while one is unlinked or appended during the walk.
std::list<TopLevelDrawEntry>& Entries() {
  static std::list<TopLevelDrawEntry> entries;
  return entries;
}

}  // namespace

void AddTopLevelDraw(const TopLevelDrawFunction function, void* object) {
  Entries().push_back({function, object});
}

bool RemoveTopLevelDraw(const TopLevelDrawFunction function, const void* object) {
  for (TopLevelDrawEntry& entry : Entries()) {
    if (entry.function == function && entry.object == object) {
      entry.function = nullptr;
      return true;
    }
  }
  return false;
}

void DrawTopLevelList() {
  std::list<TopLevelDrawEntry>& entries = Entries();
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->function) {
      it->function(it->object);
      ++it;
    } else {
      it = entries.erase(it);
    }
  }
}

bool TopLevelDrawListEmpty() { return Entries().empty(); }

}  // namespace tovrane
