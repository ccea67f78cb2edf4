// The base of program objects handed to Lua: each becomes a full userdata that holds a shared
// reference to it (released when Lua collects the userdata), with one metatable per dynamic
// type whose methods the class registers once. Only userdata made here count as ours, and a
// method checks the class of the object it is given.
#pragma once

#include <functional>
#include <memory>

#include <lua.hpp>

#include "tlib/noncopyable.h"

namespace tovrane::lua {

class full_userdata_t : public std::enable_shared_from_this<full_userdata_t>, noncopyable {
 public:
  virtual ~full_userdata_t() = default;

  // Pushes the object as a full userdata (nil for null). Throws std::bad_weak_ptr for an
  // object no shared pointer owns.
  static void push(lua_State* state, full_userdata_t* object);
  // The object of the userdata at `index`, or null (not one of ours, or already collected).
  static full_userdata_t* from_stack(lua_State* state, int index);
  // For methods: the object of class T (or derived) at `index`; null once it was collected.
  // Any other value raises a Lua error naming the argument.
  template <class T>
  static T* check(lua_State* state, int index) {
    full_userdata_t* const object = checked(state, index);
    if (!object) return nullptr;
    T* const typed = dynamic_cast<T*>(object);
    if (!typed) wrong_class(state, index);
    return typed;
  }

 protected:
  // Fills a new metatable (at `metatable`) and its `__index` table (at `index_table`); `top`
  // is the stack top before the push began. Called once per class and state (again at the
  // next push when it raised).
  virtual void register_methods(lua_State* state, int metatable, int index_table, int top) = 0;

 private:
  // The object of our userdata at `index` (null once collected); raises for anything else.
  static full_userdata_t* checked(lua_State* state, int index);
  // Raises the error for an object of another class.
  static void wrong_class(lua_State* state, int index);
};

}  // namespace tovrane::lua

namespace tovrane {

// Runs `initialise` on the state unless the global `name` already holds this routine's marker,
// which it then stores; the stack is left as it was. Nothing without a state.
void bind_to_global_for_lua(lua_State* state, const char* name, const std::function<void(lua_State*)>& initialise);

}  // namespace tovrane
