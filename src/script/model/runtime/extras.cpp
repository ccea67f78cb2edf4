// Reading physics, pose and user data files.
#include "script/model/runtime/extras.h"

#include <nlohmann/json.hpp>

#include "script/model/runtime/file_rules.h"
#include "script/model/runtime/framework.h"

namespace tovrane::charmodel {

std::unique_ptr<Physics> read_physics_file(const void* bytes, std::size_t size) {
  // The parsed document is dropped; the call stays for its checks, so an empty, oversized or
  // non-object file still throws FileRefused.
  parse_document(bytes, size);
  log_message(LogLevel::Debug, "physics settings read; physics is not simulated");
  return std::make_unique<Physics>();
}

std::unique_ptr<Pose> read_pose_file(const void* bytes, std::size_t size) {
  // As with physics, only the checks of parse_document matter here, and the returned object holds
  // nothing from the file.
  parse_document(bytes, size);
  log_message(LogLevel::Debug, "pose settings read; parts are not switched by a pose");
  return std::make_unique<Pose>();
}

std::unique_ptr<ModelUserData> read_user_data_file(const void* bytes, std::size_t size) {
  const nlohmann::json root = parse_document(bytes, size);
  // A missing "UserData" member gives an object with no entries rather than a refusal.
  const nlohmann::json& list = read_array(root, "UserData", "", kMostUserData);
  std::vector<UserDataEntry> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = element_path("UserData", i);
    const nlohmann::json& entry = object_at(list, i, "UserData");
    // All three texts must be present, though each may be empty. The braces evaluate left to
    // right, so an entry lacking several members is refused for "Target" first, then "Id", then
    // "Value".
    entries.push_back({read_text(entry, "Target", where), read_text(entry, "Id", where), read_text(entry, "Value", where)});
  }
  return std::make_unique<ModelUserData>(std::move(entries));
}

}  // namespace tovrane::charmodel
