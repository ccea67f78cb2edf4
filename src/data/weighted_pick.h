// Weighted random choices: the candidate list {weight, id} with its sum, the pick on a 64-bit or
// a 32-bit generator that the drop and append rolls and the battle logic use, and the pick over
// {weight, value} pairs on a 32-bit state. Each walks the list in order, so a saved generator
// replays the same choice.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/random/xorshift.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::data {

template <class Value>
struct weighted_t {
  double weight = 0.0;
  Value value{};
};
using weighted_id_t = weighted_t<std::int32_t>;

// A growable list of {weight, id} and the sum of its weights (drop candidates, weighted id lists).
struct weighted_id_list {
  std::vector<weighted_id_t> entries;
  double sum = 0.0;

  void add(double weight, std::int32_t id) {
    entries.push_back({weight, id});
    sum += weight;
  }
};

// The entry whose weight is >= what remains of r after subtracting the weights before it; the
// last entry when the walk runs out. Null for an empty list.
template <class Value>
const weighted_t<Value>* weighted_walk(std::span<const weighted_t<Value>> entries, double r) {
  if (entries.empty()) return nullptr;
  for (const weighted_t<Value>& entry : entries) {
    if (entry.weight >= r) return &entry;
    r -= entry.weight;
  }
  return &entries.back();
}

// r = a canonical double of `generator` times `total`, then the walk. An empty list takes no
// step and gives null.
template <class Value>
const weighted_t<Value>* weighted_pick(Xorshift::xorshift_t<64>& generator, std::span<const weighted_t<Value>> entries,
                                       double total) {
  if (entries.empty()) return nullptr;
  return weighted_walk(entries, Xorshift::xorshift64_canonical(generator) * total);
}
template <class Value>
const weighted_t<Value>* weighted_pick(Xorshift::xorshift_t<32>& generator, std::span<const weighted_t<Value>> entries,
                                       double total) {
  if (entries.empty()) return nullptr;
  return weighted_walk(entries, Xorshift::xorshift32_canonical(generator) * total);
}
inline const weighted_id_t* weighted_pick(Xorshift::xorshift_t<64>& generator, const weighted_id_list& list,
                                          double total) {
  return weighted_pick(generator, std::span<const weighted_id_t>(list.entries), total);
}

// `weighted_pick` with the sum of all the weights as the total.
template <class Value>
const weighted_t<Value>* weighted_pick_all(Xorshift::xorshift_t<64>& generator,
                                           std::span<const weighted_t<Value>> entries) {
  double total = 0.0;
  for (const weighted_t<Value>& entry : entries) total += entry.weight;
  return weighted_pick(generator, entries, total);
}

// The value picked with r = a canonical double of the 32-bit state times the sum of the
// weights; 0 without a step for an empty sequence.
std::int32_t xorshift32_weighted_pick(std::span<const weighted_id_t> pairs, Xorshift::xorshift_t<32>& state);

}  // namespace tovrane::data
