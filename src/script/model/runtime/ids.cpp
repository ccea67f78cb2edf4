// The id registry: names to stable Id records.
#include "script/model/runtime/ids.h"

#include <map>
#include <memory>

namespace tovrane::charmodel {

const Id* get_id(std::string_view name) {
  static std::map<std::string, std::unique_ptr<Id>, std::less<>> registry;
  const auto found = registry.find(name);
  if (found != registry.end()) return found->second.get();
  auto id = std::make_unique<Id>(std::string(name));
  const Id* result = id.get();
  registry.emplace(std::string(name), std::move(id));
  return result;
}

}  // namespace tovrane::charmodel
