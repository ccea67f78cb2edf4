// The script part of a scene core: the script engine's Lua state the scene was made under (null
// without one), the file name of the script that made it, and the count and wait flag through
// which the script part holds the scene's input back. The scene fills it when it is made. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/lua/story_engine.h"
#include "tlib/noncopyable.h"

namespace tovrane {
class CProcess;
}

namespace tovrane::core {

class has_adv_t : noncopyable {
 public:
  // The file name of the script that made the scene.
  const std::u16string& calling_script_name() const { return calling_script_; }

  lua_State* lua = nullptr;
  // `lua` was the script engine's state when the scene took it: the engine may have closed it
  // since (a script's memory error closes it), so the scene asks the engine for its state of now.
  bool lua_from_engine = false;
  // The state to call into: the engine's state of now for one taken from the engine (null once it
  // is closed), else `lua` itself.
  lua_State* live_lua() const {
    if (!lua_from_engine) return lua;
    return lua != nullptr ? story::story_engine().state : nullptr;
  }
  std::int32_t count = 0;      // the scene takes no input while this is not 0
  bool wait = false;           // cleared once `process` is again the top of the process stack
  CProcess* process = nullptr;  // the process that runs the scene

 protected:
  has_adv_t() = default;
  ~has_adv_t() = default;

  std::u16string calling_script_;
};

}  // namespace tovrane::core
