// A value handed to a script as a new userdata of a registered type that Lua owns: the bytes are
// copied into a block of their own, which tolua++'s default collector releases with free().
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <tolua++.h>

namespace tovrane::script {

// Pushes the box; its stack position.
inline lua_Object push_owned_box(lua_State* const state, const void* const bytes, const std::size_t size,
                                 const char* const type) {
  struct FreeBox {
    void operator()(void* const box) const { std::free(box); }
  };
  std::unique_ptr<void, FreeBox> box(std::malloc(size));
  if (!box) throw std::bad_alloc();
  std::memcpy(box.get(), bytes, size);
  tolua_pushusertype(state, box.get(), type);
  box.release();
  tolua_register_gc(state, lua_gettop(state));
  return lua_gettop(state);
}

}  // namespace tovrane::script
