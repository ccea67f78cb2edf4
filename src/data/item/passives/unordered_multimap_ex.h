// A multimap from a four-byte key whose order never depends on bucket counts: keys are found
// through an FNV-1a hash of their four little-endian bytes, equal keys keep their insertion
// order, and the keys are walked in the order of their first insertion.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrane::data {

// FNV-1a over the key's four bytes, least significant first.
template <class Key>
struct fnv1a_key_hash {
  static_assert(sizeof(Key) == 4);
  std::size_t operator()(const Key& key) const {
    const auto bits = std::bit_cast<std::uint32_t>(key);
    std::uint32_t hash = 0x811C9DC5u;
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xFFu;
      hash *= 16777619u;
    }
    return hash;
  }
};

template <class Key, class Value>
class unordered_multimap_ex {
 public:
  using group = std::pair<Key, std::vector<Value>>;

  void insert(const Key& key, Value value) {
    const auto [at, added] = index_.try_emplace(key, groups_.size());
    if (added) groups_.emplace_back(key, std::vector<Value>{});
    groups_[at->second].second.push_back(std::move(value));
    ++size_;
  }
  // The values of `key` in insertion order (empty when absent).
  std::span<const Value> equal_range(const Key& key) const {
    const auto at = index_.find(key);
    if (at == index_.end()) return {};
    return groups_[at->second].second;
  }
  std::span<Value> equal_range(const Key& key) {
    const auto at = index_.find(key);
    if (at == index_.end()) return {};
    return groups_[at->second].second;
  }
  bool contains(const Key& key) const { return index_.contains(key); }
  std::size_t count(const Key& key) const { return equal_range(key).size(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Every key with its values, keys in the order of their first insertion.
  const std::vector<group>& groups() const { return groups_; }
  // Every value for change (keys stay as they are), keys in the order of their first insertion.
  template <class Visit>
  void for_each(Visit&& visit) {
    for (group& entries : groups_) {
      for (Value& value : entries.second) visit(std::as_const(entries.first), value);
    }
  }
  // Removes the values for which `remove` (key, value) holds, walking in the order of
  // `groups()`; a key left without values is forgotten, the others keep their order.
  template <class Remove>
  std::size_t erase_if(Remove&& remove) {
    const std::size_t before = size_;
    std::vector<group> kept;
    kept.reserve(groups_.size());
    for (group& entries : groups_) {
      std::vector<Value> values;
      for (Value& value : entries.second) {
        if (remove(std::as_const(entries.first), std::as_const(value))) {
          --size_;
        } else {
          values.push_back(std::move(value));
        }
      }
      if (!values.empty()) kept.emplace_back(entries.first, std::move(values));
    }
    groups_ = std::move(kept);
    if (size_ != before) {
      index_.clear();
      for (std::size_t i = 0; i < groups_.size(); ++i) index_.emplace(groups_[i].first, i);
    }
    return before - size_;
  }
  void clear() {
    groups_.clear();
    index_.clear();
    size_ = 0;
  }

 private:
  std::vector<group> groups_;
  std::unordered_map<Key, std::size_t, fnv1a_key_hash<Key>> index_;
  std::size_t size_ = 0;
};

}  // namespace tovrane::data
