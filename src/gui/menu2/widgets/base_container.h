// The registries' container: entries in order (new ones at the front) with the stamp of the
// last pass that handled them, a change counter that every insertion, removal and reorder
// moves, and the pass walk that handles each entry at most once however the callee changes
// the container, starting over whenever the change counter moved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

namespace menu2 {

// The ordering of a container that never reorders.
struct no_operate_t {
  template <class T>
  bool operator()(const T&, const T&) const {
    return false;
  }
};

template <class T, class Sort>
class CBaseContainer {
 public:
  struct entry_t {
    T item;
    std::uint32_t pass;
  };

  CBaseContainer() = default;
  virtual ~CBaseContainer() = default;
  CBaseContainer(const CBaseContainer&) = delete;
  CBaseContainer& operator=(const CBaseContainer&) = delete;

  bool empty() const { return entries.empty(); }
  std::size_t size() const { return entries.size(); }

  bool Contains(const T item) const {
    return std::any_of(entries.begin(), entries.end(), [item](const entry_t& e) { return e.item == item; });
  }
  // The position of the item, or -1.
  std::ptrdiff_t IndexOf(const T item) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].item == item) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }

  void BumpChange() {
    if (++change_counter == 0) change_counter = 1;
  }

  // Stable-sorts the entries when the order is dirty (moving the change counter only when the
  // order changed), then runs the reorder hook.
  void SortIfDirty() {
    if (!dirty) return;
    const auto less = [this](const entry_t& a, const entry_t& b) { return ordering(a.item, b.item); };
    if (!std::is_sorted(entries.begin(), entries.end(), less)) {
      std::stable_sort(entries.begin(), entries.end(), less);
      BumpChange();
    }
    dirty = 0;
    OnReorder();
  }

  // One pass over the entries, first to last or last to first: `handle(item)` for each entry
  // not yet handled in this pass; it returns false to end the pass.
  template <class Handle>
  void Walk(const bool backwards, Handle&& handle) {
    if (++pass_counter == 0) pass_counter = 1;
    const std::uint32_t pass = pass_counter;
    std::uint32_t seen_change = change_counter;
    for (bool restart = true; restart;) {
      restart = false;
      const std::size_t count = entries.size();
      for (std::size_t k = 0; k < count && k < entries.size(); ++k) {
        entry_t& entry = entries[backwards ? entries.size() - 1 - k : k];
        if (!entry.item || entry.pass == pass) continue;
        entry.pass = pass;
        const bool go_on = handle(entry.item);
        SortIfDirty();
        if (!go_on) return;
        if (change_counter != seen_change) {
          seen_change = change_counter;
          restart = true;
          break;
        }
      }
    }
  }

  Sort ordering{};
  std::deque<entry_t> entries;
  std::uint32_t pass_counter = 0;
  std::uint32_t change_counter = 1;
  std::uint8_t dirty = 0;

 protected:
  virtual void OnInsert() {}
  virtual void OnErase() {}
  virtual void OnReorder() {}
};

}  // namespace menu2
