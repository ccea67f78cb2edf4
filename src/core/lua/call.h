// Calls from the program into the scripts: a guard armed at the current stack top, under which
// the caller pushes a function and its arguments and runs it once as a protected call with the
// story engine's error handler below it. Whatever happens, the guard leaves the stack as it
// found it unless the results were taken. Also the stack-index records and the plain mark, and
// the global look-up and full collection that never let a script error escape a protected call.
#pragma once

#include <cstdint>
#include <string>

#include <lua.hpp>

#include "tlib/noncopyable.h"

namespace tovrane::lua {

// What a call left: its values lie above base until the record ends, which sets the stack top
// back to base (nothing once released).
struct call_result_t {
  call_result_t(lua_State* state, std::int32_t base, std::int32_t result_count, bool ok)
      : state(state), base(base), result_count(result_count), ok(ok) {}
  call_result_t(call_result_t&& other) noexcept
      : state(other.state), base(other.base), result_count(other.result_count), ok(other.ok) {
    other.base = -1;
  }
  call_result_t& operator=(call_result_t&&) = delete;
  ~call_result_t() {
    if (state && base >= 0) lua_settop(state, base);
  }
  // Keeps the values on the stack.
  void release() { base = -1; }

  lua_State* state;
  std::int32_t base;          // the stack top below the function
  std::int32_t result_count;  // values the call left above base
  bool ok;
};

class call_t : noncopyable {
 public:
  // Armed at the current stack top.
  explicit call_t(lua_State* state);
  // Sets the stack top back to base while a call is still pending.
  ~call_t();

  // As `call`, except that with `skip_missing` a nil function is not called: the stack goes
  // back to base and the result is ok with no values.
  virtual call_result_t invoke(bool skip_missing);
  // Runs the function right above base with the values above it; errors come back as ok
  // false with the handler's result on the stack. The guard is then released.
  virtual call_result_t call();
  // As `invoke`, with the global `name` as the function below the values already pushed above
  // base. The global is read under the protected call's protection, so a raising `__index` of
  // the globals table comes back as ok false with the handler's answer.
  call_result_t invoke_global(const char* name, bool skip_missing);

  lua_State* state() const { return state_; }
  std::int32_t base() const { return base_; }

 private:
  lua_State* state_;
  std::int32_t base_;  // -1 once no call is pending
};

// A stack position that stays valid while values are pushed: negative indices above the
// pseudo-indices become absolute.
struct stack_index_t {
  stack_index_t(lua_State* state, int index);
  // Sets the stack top to the recorded index.
  void restore_top() const;

  lua_State* state;
  int index;
};

// Sets the stack top back to where it was made when it ends (nothing without a state or once
// released).
class stack_mark_t {
 public:
  explicit stack_mark_t(lua_State* state) : state_(state), base_(state ? lua_gettop(state) : -1) {}
  ~stack_mark_t() {
    if (state_ && base_ >= 0) lua_settop(state_, base_);
  }
  stack_mark_t(const stack_mark_t&) = delete;
  stack_mark_t& operator=(const stack_mark_t&) = delete;

  void release() { base_ = -1; }

 private:
  lua_State* state_;
  std::int32_t base_;
};

// Pushes `function` as a closure kept in the registry, made once per state under a protected call:
// pushing it allocates nothing, so no collector step (whose finalisers would run unprotected)
// happens outside a protected call. Answers 0 with the function on top, or the status of its
// failed making with the error value on top.
int push_kept_function(lua_State* state, lua_CFunction function);

// Pushes the global `name`, read under a protected call with the error function at
// `handler_index` (0: none), so that a raising `__index` of the globals table (a strict-globals
// script) is an ordinary error. Answers the call's status; on top lies the value or the error.
int push_global(lua_State* state, const char* name, int handler_index);

// A full garbage collection under a protected call: a raising `__gc` is an ordinary error,
// whose text goes to `error` (when given). The stack is left as it was.
bool collect_garbage(lua_State* state, std::string* error);

}  // namespace tovrane::lua
