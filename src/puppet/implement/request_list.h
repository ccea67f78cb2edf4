// Request lists: the callers keep their requests as shared values and the puppet keeps weak
// references, combining the live ones; a caller ends its request by dropping it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovrane::puppet {

// A colour request: red, green, blue and alpha, 0 to 1 each.
using colour_factors_t = std::array<float, 4>;

template <class T>
struct request_list_t {
  std::vector<std::weak_ptr<T>> entries;
  std::uint32_t version = 1;  // raised per addition, never 0

  void add(const std::shared_ptr<T>& request) {
    entries.push_back(request);
    raise_version();
  }
  void raise_version() {
    if (++version == 0) version = 1;
  }
  // Calls `use` with every live value in list order and removes the expired entries.
  template <class Use>
  void for_each_live(Use&& use) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (const auto value = entries[i].lock()) {
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
        use(*value);
      }
    }
    entries.resize(kept);
  }
};

// Removes the list when none of its entries is alive any more; true when it is still there.
template <class T>
bool keep_if_live(std::unique_ptr<request_list_t<T>>& list) {
  if (!list) return false;
  list->for_each_live([](const T&) {});
  if (list->entries.empty()) list.reset();
  return list != nullptr;
}

// The product of the live values (1 when none).
template <class T>
float combine_factors(request_list_t<T>& list) {
  double product = 1.0;
  list.for_each_live([&product](const T& value) { product *= static_cast<double>(value); });
  return static_cast<float>(product);
}

// Strong references to the live entries of `list`, in list order; an absent list gives none.
// The list itself is left as it is. Used to carry a puppet's factors over to a new puppet.
template <class T>
std::vector<std::shared_ptr<T>> lock_factors(const std::unique_ptr<request_list_t<T>>& list) {
  std::vector<std::shared_ptr<T>> live;
  if (!list) return live;
  live.reserve(list->entries.size());
  for (const std::weak_ptr<T>& entry : list->entries)
    if (std::shared_ptr<T> value = entry.lock()) live.push_back(std::move(value));
  return live;
}

// Red, green and blue are the minimum over the live colours and alpha their product, each
// then made a byte; opaque white when none is alive.
std::uint32_t combine_colour_factors(request_list_t<colour_factors_t>& list);

// A factor 0 to 1 as a byte: 255 at 1 or above, 0 at 0 or below (and for NaN).
std::int32_t unit_to_byte(double value);

}  // namespace tovrane::puppet
