// bit32 and flag32. Every function checks its arguments, empties its stack and pushes one
// result; a bad argument list raises the function's "invalid arguments." error.
#include "script/engine/bit_libraries.h"

#include <cmath>
#include <cstdlib>

#include "core/lua/guarded.h"

namespace tovrane::script {
namespace {

// 2 to the power of 32: the first number that no longer fits 32 unsigned bits, and the modulus
// `ToBits32` wraps by.
constexpr double kTwo32 = 4294967296.0;

// The wrapped bits are read as signed, so a count given as 4294967295 means -1 and turns the shift
// around.
std::int32_t ToCount(const double number) { return static_cast<std::int32_t>(ToBits32(number)); }

// Lua also accepts strings that convert to numbers here. An empty range answers true, so callers
// test the argument count themselves.
bool AllNumbers(lua_State* state, const int first) {
  for (int i = first; i <= lua_gettop(state); ++i) {
    if (!lua_isnumber(state, i)) return false;
  }
  return true;
}

std::uint32_t Arg(lua_State* state, const int index) { return ToBits32(lua_tonumber(state, index)); }

// The bits must be read from the arguments before this call, because it empties the stack. A set
// top bit makes the result negative: 0xFFFFFFFF is pushed as -1.
int PushSigned(lua_State* state, const std::uint32_t bits) {
  lua_settop(state, 0);
  lua_pushnumber(state, static_cast<std::int32_t>(bits));
  return 1;
}

// The same bits as a number from 0 up: 0xFFFFFFFF is pushed as 4294967295.
int PushUnsigned(lua_State* state, const std::uint32_t bits) {
  lua_settop(state, 0);
  lua_pushnumber(state, bits);
  return 1;
}

int PushBoolean(lua_State* state, const bool value) {
  lua_settop(state, 0);
  lua_pushboolean(state, value);
  return 1;
}

// `name` fills the %s of the format; a format without one ignores it, so such callers leave it
// null. `luaL_error` does not return, and callers rely on that by going straight on to use their
// arguments.
[[noreturn]] void Fail(lua_State* state, const char* format, const char* name = nullptr) {
  lua_settop(state, 0);
  luaL_error(state, format, name);
  std::abort();  // not reached: the error unwinds
}

// The arguments of band, bor, bxor and btest, or the function's error.
enum class Fold { all_and, all_or, all_xor };
std::uint32_t FoldArguments(lua_State* state, const Fold fold, const char* name) {
  if (lua_gettop(state) < 1 || !AllNumbers(state, 1)) Fail(state, "bit32.%s: invalid arguments.", name);
  // The first argument is the starting value, which is why at least one is required; a call with
  // just one returns it unchanged.
  std::uint32_t result = Arg(state, 1);
  for (int i = 2; i <= lua_gettop(state); ++i) {
    const std::uint32_t value = Arg(state, i);
    // For 12 and 10: and gives 8, or gives 14, exclusive or gives 6.
    result = fold == Fold::all_and ? result & value : fold == Fold::all_or ? result | value : result ^ value;
  }
  return result;
}

// x and n of the shifts and rotations, or the function's error.
void TwoArguments(lua_State* state, const char* name, std::uint32_t& x, std::int32_t& n) {
  if (lua_gettop(state) != 2 || !AllNumbers(state, 1)) Fail(state, "bit32.%s: invalid arguments.", name);
  x = Arg(state, 1);
  n = ToCount(lua_tonumber(state, 2));
}

int bnot(lua_State* state) {
  if (lua_gettop(state) != 1 || !lua_isnumber(state, 1)) Fail(state, "bit32.bnot: invalid arguments.");
  // Pushed as signed, unlike band, bor and bxor: bnot(0) is -1.
  return PushSigned(state, ~Arg(state, 1));
}
int band(lua_State* state) { return PushUnsigned(state, FoldArguments(state, Fold::all_and, "band")); }
int bor(lua_State* state) { return PushUnsigned(state, FoldArguments(state, Fold::all_or, "bor")); }
int bxor(lua_State* state) { return PushUnsigned(state, FoldArguments(state, Fold::all_xor, "bxor")); }

int btest(lua_State* state) {
  return PushBoolean(state, FoldArguments(state, Fold::all_and, "btest") != 0);
}

std::uint32_t RotateLeft(const std::uint32_t x, const std::int32_t n) {
  // The low five bits turn a negative count into the matching left rotation: -1 becomes 31, which
  // equals one step to the right.
  const std::uint32_t count = static_cast<std::uint32_t>(n) & 31u;
  // Count 0 is kept apart because shifting a 32-bit value by 32 is undefined in C++.
  return count == 0 ? x : (x << count) | (x >> (32 - count));
}

int lrotate(lua_State* state) {
  std::uint32_t x = 0;
  std::int32_t n = 0;
  TwoArguments(state, "lrotate", x, n);
  return PushUnsigned(state, RotateLeft(x, n));
}

int rrotate(lua_State* state) {
  std::uint32_t x = 0;
  std::int32_t n = 0;
  TwoArguments(state, "rrotate", x, n);
  // A right rotation is a left one by the negated count: 4 becomes 28 after the mask in
  // `RotateLeft`. Negating in unsigned arithmetic keeps the smallest 32-bit count from
  // overflowing.
  return PushUnsigned(state, RotateLeft(x, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n))));
}

// Has to run before each shift below: C++ does not define shifts by 32 or more, and negating the
// smallest 32-bit count would overflow.
bool CountTooLarge(const std::int32_t n) { return n >= 32 || n <= -32; }

int lshift(lua_State* state) {
  std::uint32_t x = 0;
  std::int32_t n = 0;
  TwoArguments(state, "lshift", x, n);
  if (CountTooLarge(n)) return PushUnsigned(state, 0);
  // A negative count shifts the other way: lshift(8, -1) is 4.
  return PushUnsigned(state, n < 0 ? x >> -n : x << n);
}

int rshift(lua_State* state) {
  std::uint32_t x = 0;
  std::int32_t n = 0;
  TwoArguments(state, "rshift", x, n);
  if (CountTooLarge(n)) return PushUnsigned(state, 0);
  return PushUnsigned(state, n < 0 ? x << -n : x >> n);
}

int arshift(lua_State* state) {
  std::uint32_t x = 0;
  std::int32_t n = 0;
  TwoArguments(state, "arshift", x, n);
  const bool negative = static_cast<std::int32_t>(x) < 0;
  // A right shift of 32 or more leaves nothing but copies of the sign bit, all ones or all zeros;
  // a left shift that far leaves 0.
  if (CountTooLarge(n)) return PushUnsigned(state, n < 0 ? 0u : negative ? 0xFFFFFFFFu : 0u);
  if (n < 0) return PushUnsigned(state, x << -n);
  // The signed shift fills with the sign bit: 0x80000000 by 4 gives 0xF8000000, which is still
  // pushed as unsigned.
  return PushUnsigned(state, static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> n));
}

// The field checks of extract and replace; returns the mask of `width` low bits.
std::uint32_t FieldMask(lua_State* state, const char* name, const std::uint32_t field, const std::uint32_t width) {
  if (field > 31) {
    lua_settop(state, 0);
    luaL_error(state, "bit32.%s: out of range. field >= 32", name);
  }
  // Tests the last bit of the field: field 28 with width 4 ends at bit 31 and passes, with width 5
  // it is refused.
  if (field + width - 1 > 31) {
    lua_settop(state, 0);
    luaL_error(state, "bit32.%s: out of range. (field + width) >= 32", name);
  }
  return (1u << (width % 32)) - 1;
}

int extract(lua_State* state) {
  const int count = lua_gettop(state);
  if (count < 2 || count > 3 || !AllNumbers(state, 1)) Fail(state, "bit32.extract: invalid arguments.");
  const std::uint32_t x = Arg(state, 1);
  const std::uint32_t field = Arg(state, 2);
  const std::uint32_t width = count == 3 ? Arg(state, 3) : 1;
  const std::uint32_t mask = FieldMask(state, "extract", field, width);
  // For example extract(0xF0, 4, 4) moves the value down to 0x0F and keeps its four low bits, 15.
  return PushSigned(state, (x >> field) & mask);
}

int replace(lua_State* state) {
  const int count = lua_gettop(state);
  if (count < 3 || count > 4 || !AllNumbers(state, 1)) Fail(state, "bit32.replace: invalid arguments.");
  const std::uint32_t x = Arg(state, 1);
  const std::uint32_t v = Arg(state, 2);
  const std::uint32_t field = Arg(state, 3);
  const std::uint32_t width = count == 4 ? Arg(state, 4) : 1;
  // The mask is moved up to the field, so bits of `v` beyond the width are dropped and the rest of
  // `x` is kept: replace(0xFF, 0, 4, 4) has the mask 0xF0 and gives 15.
  const std::uint32_t mask = FieldMask(state, "replace", field, width) << field;
  return PushSigned(state, ((v << field) & mask) | (x & ~mask));
}

// The flags of a flag32 call from `first`: the first converted without a type test, the
// others numbers; false when one of the others is not a number.
bool CollectFlags(lua_State* state, const int first, std::uint32_t& flags) {
  // `lua_tonumber` gives 0 for a value that is no number, so a nil in this place adds no flags
  // instead of failing the call.
  flags = Arg(state, first);
  for (int i = first + 1; i <= lua_gettop(state); ++i) {
    if (!lua_isnumber(state, i)) return false;
    flags |= Arg(state, i);
  }
  return true;
}

// value and flags of up, down and test, or the function's error.
void ValueAndFlags(lua_State* state, const char* name, std::uint32_t& value, std::uint32_t& flags) {
  // The count is tested first, so `CollectFlags` runs only when there is a second argument to
  // read. On failure `flags` may be partly filled, but `Fail` does not return to use it.
  if (lua_gettop(state) < 2 || !lua_isnumber(state, 1) || !CollectFlags(state, 2, flags)) {
    Fail(state, "flag32.%s: invalid arguments.", name);
  }
  value = Arg(state, 1);
}

int up(lua_State* state) {
  std::uint32_t value = 0, flags = 0;
  ValueAndFlags(state, "up", value, flags);
  // All the flag arguments are joined before they are applied: up(1, 2, 4) is 7.
  return PushSigned(state, value | flags);
}

int down(lua_State* state) {
  std::uint32_t value = 0, flags = 0;
  ValueAndFlags(state, "down", value, flags);
  return PushSigned(state, value & ~flags);
}

int set(lua_State* state) {
  std::uint32_t flags = 0;
  // The switch sits at index 2 and may be of any type, so only the value and the flags from index
  // 3 on are checked.
  if (lua_gettop(state) < 3 || !lua_isnumber(state, 1) || !CollectFlags(state, 3, flags)) {
    Fail(state, "flag32.%s: invalid arguments.", "set");
  }
  const std::uint32_t value = Arg(state, 1);
  // By Lua's rule only nil and false clear the flags; the number 0 counts as true and sets them.
  // set(1, true, 6) is 7, set(7, false, 6) is 1.
  return PushSigned(state, lua_toboolean(state, 2) ? value | flags : value & ~flags);
}

int bit_test(lua_State* state) {
  std::uint32_t value = 0, flags = 0;
  ValueAndFlags(state, "test", value, flags);
  // One shared bit is enough: test(5, 6) is true through bit 2, though 5 lacks bit 1.
  return PushBoolean(state, (value & flags) != 0);
}

// The list must end with a null name, which stops the loop. Each `lua_setfield` pops its function
// and `lua_setglobal` pops the table, so the stack is left as it was found.
void OpenTable(lua_State* state, const char* name, const luaL_Reg* functions) {
  lua_newtable(state);
  for (const luaL_Reg* function = functions; function->name; ++function) {
    lua_pushcfunction(state, function->func);
    lua_setfield(state, -2, function->name);
  }
  lua_setglobal(state, name);
}

}  // namespace

std::uint32_t ToBits32(const double number) {
  // NaN and the infinities become 0; the casts below would be undefined for them.
  if (!std::isfinite(number)) return 0;
  const double truncated = std::trunc(number);
  // Casting a double outside the target's range is undefined, so each cast is reached only with a
  // number that fits. Negative numbers go through the signed type: -1 becomes 0xFFFFFFFF.
  if (truncated >= -2147483648.0 && truncated < 0) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(truncated));
  }
  if (truncated >= 0 && truncated < kTwo32) return static_cast<std::uint32_t>(truncated);
  double wrapped = std::fmod(truncated, kTwo32);
  // `fmod` keeps the sign of its first operand, so a negative remainder is lifted into range:
  // -2147483649 becomes 2147483647. Above the range, 4294967297 wraps to 1.
  if (wrapped < 0) wrapped += kTwo32;
  return static_cast<std::uint32_t>(wrapped);
}

void OpenBit32(lua_State* state) {
  static const luaL_Reg functions[] = {
      {"bnot", lua::guarded<bnot>},       {"band", lua::guarded<band>},
      {"bor", lua::guarded<bor>},         {"bxor", lua::guarded<bxor>},
      {"lrotate", lua::guarded<lrotate>}, {"rrotate", lua::guarded<rrotate>},
      {"lshift", lua::guarded<lshift>},   {"rshift", lua::guarded<rshift>},
      {"arshift", lua::guarded<arshift>}, {"extract", lua::guarded<extract>},
      {"replace", lua::guarded<replace>}, {"btest", lua::guarded<btest>},
      {nullptr, nullptr}};
  OpenTable(state, "bit32", functions);
}

void OpenFlag32(lua_State* state) {
  static const luaL_Reg functions[] = {{"up", lua::guarded<up>},
                                       {"down", lua::guarded<down>},
                                       {"set", lua::guarded<set>},
                                       {"test", lua::guarded<bit_test>},
                                       {nullptr, nullptr}};
  // Scripts see `bit_test` under the name "test". As with bit32, the list is read only during this
  // call, and a global already of this name is replaced.
  OpenTable(state, "flag32", functions);
}

}  // namespace tovrane::script
