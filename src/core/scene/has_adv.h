// The script part of a scene core: the script engine's Lua state the scene was made under (null
// without one), the file name of the script that made it, and the count and wait flag through
// which the script part holds the scene's input back. The scene fills it when it is made. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "tlib/noncopyable.h"

struct lua_State;

namespace tovrane {
class CProcess;
}

namespace tovrane::core {

class has_adv_t : noncopyable {
 public:
  // The file name of the script that made the scene.
  const std::u16string& calling_script_name() const { return calling_script_; }

  lua_State* lua = nullptr;
  std::int32_t count = 0;      // the scene takes no input while this is not 0
  bool wait = false;           // cleared once `process` is again the top of the process stack
  CProcess* process = nullptr;  // the process that runs the scene

 protected:
  has_adv_t() = default;
  ~has_adv_t() = default;

  std::u16string calling_script_;
};

}  // namespace tovrane::core
