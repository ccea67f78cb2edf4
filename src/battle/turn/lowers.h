// The floor objects one look underfoot found, in the order the player meets them, and the
// battle-log lines one object's handling collects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/main.h"

namespace tovrane::battle {

// The objects still to handle, each held weakly: one gone meanwhile simply drops out.
class main_t::lowers_t {
 public:
  struct source_t {
    std::shared_ptr<unit::lower_t> object;
    bool stepped = false;
    bool operator==(const source_t&) const = default;
  };
  struct entry_t {
    std::weak_ptr<unit::lower_t> object;
    bool stepped = false;
  };
  // Drops the gone objects and orders the rest by kind, higher kinds first (ties keep their
  // order).
  explicit lowers_t(const std::vector<source_t>& sources);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Takes the first entry off.
  entry_t take_front();
  void clear() { entries_.clear(); }
  const std::vector<entry_t>& entries() const { return entries_; }

 private:
  std::vector<entry_t> entries_;
};

}  // namespace tovrane::battle
