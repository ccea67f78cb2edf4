// The smaller files a model may name: physics and pose settings (read as JSON and kept, not
// simulated: their steps change nothing) and user data (target, id and value texts).
//
// User data: {"UserData": [{"Target", "Id", "Value"}]}
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "script/model/runtime/model.h"

namespace tovrane::charmodel {

inline constexpr std::size_t kMostUserData = 4096;

// Physics settings; the step leaves the parameters as they are.
class Physics {
 public:
  void evaluate(Model& /*model*/, float /*dt*/) {}
};

// Part switching settings; the step leaves the part opacities as they are.
class Pose {
 public:
  void update_parameters(Model& /*model*/, float /*dt*/) {}
};

struct UserDataEntry {
  std::string target, id, value;
};

class ModelUserData {
 public:
  explicit ModelUserData(std::vector<UserDataEntry> entries) : entries_(std::move(entries)) {}
  const std::vector<UserDataEntry>& entries() const { return entries_; }

 private:
  std::vector<UserDataEntry> entries_;
};

// Each reader throws FileRefused naming the first broken rule; physics and pose files need
// only be JSON objects.
std::unique_ptr<Physics> read_physics_file(const void* bytes, std::size_t size);
std::unique_ptr<Pose> read_pose_file(const void* bytes, std::size_t size);
std::unique_ptr<ModelUserData> read_user_data_file(const void* bytes, std::size_t size);

}  // namespace tovrane::charmodel
