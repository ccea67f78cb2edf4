// The runtime's interned names: one Id per parameter, part or drawable name for the whole
// process, compared by address. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace tovrane::charmodel {

class Id {
 public:
  explicit Id(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The one Id of a name; it lives until the process ends.
const Id* get_id(std::string_view name);

}  // namespace tovrane::charmodel
