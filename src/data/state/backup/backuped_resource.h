// The battle's backed-up textures: a Lua full userdata that keeps the textures of one battle
// alive until the next battle reuses them, for as long as the global "btl_backuped_resource"
// refers to it.
#pragma once

#include <memory>
#include <vector>

#include "core/lua/full_userdata.h"
#include "device/d3d/graphic_texture.h"

namespace tovrane::data {

class btl_backuped_resource_t : public lua::full_userdata_t {
 public:
  using textures_t = std::vector<std::shared_ptr<graphic::texture_t>>;

  // Takes the textures over.
  static std::shared_ptr<btl_backuped_resource_t> make(textures_t textures);

  explicit btl_backuped_resource_t(textures_t textures) : textures_(std::move(textures)) {}
  const textures_t& textures() const { return textures_; }

 protected:
  // Nothing is callable from Lua: the object only holds the textures.
  void register_methods(lua_State* state, int metatable, int index_table, int top) override;

 private:
  textures_t textures_;
};

}  // namespace tovrane::data
