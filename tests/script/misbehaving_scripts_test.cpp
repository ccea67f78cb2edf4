// Misbehaving scripts, each in a child process: whatever a script does, the program logs the
// error and the call answers false; it never ends the process, never overflows the stack and
// never loops for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/lua/call.h"
#include "data/state/functions/script_answers.h"
#include "data/text/bt_text_markup.h"
#include "script/protocol/script_stack.h"
#include "script/save/memory_variables.h"
#include "script/script_test_fixture.h"
#include "support/process_limits.h"
#include "support/raising_garbage.h"

namespace {

using tovrane::script::CallFunction;
using tovrane::script::ScriptValue;
using tovrane::script::ScriptValues;

// Makes the globals table strict: reading a global that does not exist raises.
constexpr const char* kStrictGlobals =
    "setmetatable(_G, {__index = function(_, name) error('undefined global ' .. tostring(name), 2) end})\n";

// A script whose loop function answers `answer` (a Lua expression list) every time.
std::string LoopingScript(const std::string& answer) {
  return "function _looper_jump_(label) end\n"
         "function _looper_loop_(label) return " + answer + " end\n";
}

struct Misbehaviour {
  const char* name;
  std::vector<std::pair<std::string, std::string>> scripts;  // name, source
  // Runs the misbehaviour in the engine; answers the call's result (expected false).
  std::function<bool()> act;
  std::string logged;  // text the log must hold afterwards (empty: a right answer is enough)
  bool exhausts_memory = false;  // runs out of memory under a limit of the address space

  friend void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.name; }
};

class MisbehavingScripts : public script_test::ScriptTest, public ::testing::WithParamInterface<Misbehaviour> {
 public:
  using script_test::ScriptTest::Evaluate;
};

TEST_P(MisbehavingScripts, LogTheErrorAndAnswerFalseWithoutEndingTheProgram) {
  // Other tests leave threads behind: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Misbehaviour& m = GetParam();
  if (m.exhausts_memory && !test_support::AddressSpaceLimitable()) GTEST_SKIP() << "the address space cannot be limited";
  for (const auto& [name, source] : m.scripts) WriteScript(name, source);
  EXPECT_EXIT(
      {
        StartEngine();
        const bool result = m.act();
        const std::string log = LogText();
        const bool logged = log.find(m.logged) != std::string::npos;
        if (result || !logged) std::fprintf(stderr, "result %d, log:\n%s\n", result ? 1 : 0, log.c_str());
        ResetEngine();  // the processes the protocol left go before the exit's leak check
        home_.Remove();  // std::exit skips the fixture's destructor
        std::exit(!result && logged ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

bool CallByName(const char* name) { return CallFunction(name, nullptr, 0, nullptr); }

// Enters the looping script and runs one frame of the protocol.
bool RunOneFrame() {
  if (!tovrane::script::CallScript(tovrane::script::ScriptPath(u"looper"), "start", u": CallScript:")) return true;
  const bool ran = tovrane::script::RunScript();
  // The step fails within the frame, and what it left on the stack stays small.
  const tovrane::script::ScriptEngine* engine = tovrane::script::GetScriptEngine();
  return ran || !engine || engine->stack.size() > 10001;
}

// The length of the traceback `coroutine_resume` answers for `call` (a Lua expression), or
// -1 when it did not fail; true (a failure of the test) when it is not within the bound.
bool TracebackOverBound(const std::string& call) {
  const std::string length = MisbehavingScripts::Evaluate(
      "(function() local ok, e = coroutine_resume(coroutine.create(function() " + call +
      " end)) return ok and -1 or #e end)()");
  std::fprintf(stderr, "traceback length %s\n", length.c_str());
  const long value = std::strtol(length.c_str(), nullptr, 10);
  return value < 0 || value > 64 * 1024;
}

// The raising garbage, and a function to call after it.
const std::string kRaisingGarbage = std::string(test_support::kRaisingGarbageMaker) + "function after() end\n";

// Makes the raising garbage, then runs `call` (expected to fail with the finaliser's error) and
// a second call after it (expected to succeed): true when either did otherwise.
bool CallAfterGarbage(const std::function<bool()>& call) {
  ScriptValues results;
  if (!CallFunction("make_raising_garbage", &results, 1, nullptr)) return true;
  const bool first = call();
  return first || !CallByName("after");
}

// A precompiled chunk cut short: its loading fails with the damaged chunk's text.
bool ExecuteDamagedChunk() {
  std::string dump;
  lua_State* const other = luaL_newstate();
  if (luaL_loadstring(other, "local t = {1, 2, 3} return t") == 0)
    lua_dump(
        other,
        [](lua_State*, const void* bytes, std::size_t size, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
          return 0;
        },
        &dump);
  lua_close(other);
  dump.resize(dump.size() / 2);
  return tovrane::script::ExecuteBuffer(dump.data(), dump.size(), u"damaged");
}

// Fills the memory with strings of falling sizes until not even a table can be made.
const char* const kMemoryHog =
    "function hog()\n"
    "  local head, size, n = nil, 1048576, 0\n"
    "  while size >= 1 do\n"
    "    n = n + 1  -- every string new: equal strings are one\n"
    "    if not pcall(function() head = {head, string.rep('x', size) .. n} end) then size = math.floor(size / 2) end\n"
    "  end\n"
    "  while true do head = {head} end\n"
    "end\n"
    "function after() end\n";

// Fills a global table until the memory runs out: the table stays, so the error is reported with
// what little memory is left.
const char* const kMemoryKeeper =
    "function keep()\n"
    "  hoard = {}\n"
    "  local i = 0\n"
    "  while true do i = i + 1 hoard[i] = {i} end\n"
    "end\n"
    "function after() end\n";

// Whether a block of `bytes` can be had (and given back) now.
bool MemoryToBeHad(const std::size_t bytes) {
  try {
    std::vector<char> block(bytes, 1);
    return block.back() == 1;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

const char* const kNest =
    "function nest(n)\n"
    "  if n == 0 then error('bottom') end\n"
    "  local ok, e = coroutine_resume(coroutine.create(function() nest(n - 1) end))\n"
    "  if not ok then error(e, 0) end\n"
    "end\n"
    "function huge()\n"
    "  local t = {}\n"
    "  for i = 1, 1000000 do t[i] = i end\n"
    "  error('with a huge local')\n"
    "end\n";

// The text as the cleaner left it, compared with `expected`; true when they differ.
bool CleanedDiffers(const std::string& text, const std::string& expected) {
  const std::string result = MisbehavingScripts::Evaluate("_remove_no_print_char(" + text + ", true)");
  return result != expected;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MisbehavingScripts,
    ::testing::Values(
        Misbehaviour{"StrictGlobalsMissingFunctionByName",
                     {{"_global", kStrictGlobals}},
                     [] { return CallByName("missing_function"); },
                     "undefined global missing_function"},
        Misbehaviour{"StrictGlobalsThroughSpiritInit",
                     {{"_global", kStrictGlobals}},
                     [] {
                       return tovrane::data::call_global(tovrane::script::GetScriptState(), "SpiritInit").ok ||
                              tovrane::data::spirit_init_value() != 1;
                     },
                     "calling function<SpiritInit> : undefined global SpiritInit"},
        Misbehaviour{"StrictGlobalsThroughTheGuard",
                     {{"_global", kStrictGlobals}},
                     [] {
                       tovrane::lua::call_t guard(tovrane::script::GetScriptState());
                       return guard.invoke_global("ItemMaxInit", true).ok;
                     },
                     "undefined global reload"},
        Misbehaviour{"RaisingCollectorDuringInitScriptVars",
                     {{"_global",
                       "function initialized()\n"
                       "  local p = newproxy(true)\n"
                       "  getmetatable(p).__gc = function() error('collector raised') end\n"
                       "end\n"}},
                     [] {
                       tovrane::script::init_script_vars(true, true);
                       return tovrane::script::ScriptErrorCount() == 0;
                     },
                     "collector raised"},
        Misbehaviour{"RaisingCollectorBeforeACallByName",
                     {{"_global", kRaisingGarbage}},
                     [] { return CallAfterGarbage([] { return CallByName("after"); }); },
                     "_global.scb:6: collector raised\r\n-- Lua call stack"},
        Misbehaviour{"RaisingCollectorBeforeACallWithArguments",
                     {{"_global", kRaisingGarbage}},
                     [] {
                       return CallAfterGarbage([] {
                         const ScriptValues arguments{ScriptValue::String("text"), ScriptValue::Number(1)};
                         return CallFunction("after", nullptr, 1, &arguments);
                       });
                     },
                     "collector raised"},
        Misbehaviour{"RaisingCollectorBeforeTheGuard",
                     {{"_global", kRaisingGarbage}},
                     [] {
                       return CallAfterGarbage([] {
                         tovrane::lua::call_t guard(tovrane::script::GetScriptState());
                         return guard.invoke_global("after", false).ok;
                       });
                     },
                     ""},
        Misbehaviour{"ScriptExhaustingTheMemory",
                     {{"_global", kMemoryHog}},
                     [] {
                       test_support::LimitAddressSpace(std::size_t{256} << 20);
                       const bool hogged = CallByName("hog");
                       return hogged || !CallByName("after");
                     },
                     "calling function<hog> : SCRIPT MEMORY ERROR : not enough memory",
                     true},
        Misbehaviour{"ScriptKeepingTheMemoryItExhausted",
                     {{"_global", kMemoryKeeper}},
                     [] {
                       // The hoard stays in a global: the engine closes the state to get the
                       // memory back, so the program can go on allocating (its frames do).
                       test_support::LimitAddressSpace(std::size_t{256} << 20);
                       const bool kept = CallByName("keep");
                       return kept || tovrane::script::GetScriptState() != nullptr || !MemoryToBeHad(std::size_t{64} << 20);
                     },
                     "calling function<keep> : SCRIPT MEMORY ERROR : not enough memory",
                     true},
        Misbehaviour{"RaisingCollectorBeforeADamagedChunk",
                     {{"_global", kRaisingGarbage}},
                     [] { return CallAfterGarbage(ExecuteDamagedChunk); },
                     "collector raised"},
        Misbehaviour{"RemoveNoPrintCharOnLongLinePrefixes",
                     {{"_global", ""}},
                     [] { return CleanedDiffers("string.rep('&+a', 33334) .. 'x'", "x") ; },
                     ""},
        Misbehaviour{"RemoveNoPrintCharOnALongColourCode",
                     {{"_global", ""}},
                     [] { return CleanedDiffers("'[' .. string.rep('a', 100000) .. ']x'", "x") ; },
                     ""},
        Misbehaviour{"StripPresentationTagsOnALongTag",
                     {{"_global", ""}},
                     [] {
                       const std::u16string tag = u"<w" + std::u16string(100000, u'b') + u">";
                       return tovrane::strip_presentation_tags(tag) != std::u16string(100000, u'b');
                     },
                     ""},
        Misbehaviour{"NestedCoroutineReRaises",
                     {{"_global", kNest}},
                     [] {
                       const ScriptValues depth{ScriptValue::Number(20)};
                       return TracebackOverBound("nest(20)") || CallFunction("nest", nullptr, 0, &depth);
                     },
                     "bottom"},
        Misbehaviour{"MillionEntryLocal",
                     {{"_global", kNest}},
                     [] { return TracebackOverBound("huge()") || CallByName("huge"); },
                     "with a huge local"},
        Misbehaviour{"JumpForEver", {{"_global", ""}, {"looper", LoopingScript("'j', nil, 'again'")}}, RunOneFrame,
                     "error: RunScript: step limit reached."},
        Misbehaviour{"CallItselfForEver", {{"_global", ""}, {"looper", LoopingScript("'c', '', 'x'")}}, RunOneFrame,
                     "error: RunScript: step limit reached."},
        Misbehaviour{"TableAsLoopResult", {{"_global", ""}, {"looper", LoopingScript("{}, nil, nil")}}, RunOneFrame,
                     "error: RunScript: result code error."},
        Misbehaviour{"FunctionAsLoopResult",
                     {{"_global", ""}, {"looper", LoopingScript("print, nil, nil")}},
                     RunOneFrame,
                     "error: RunScript: result code error."}),
    [](const ::testing::TestParamInfo<Misbehaviour>& info) { return std::string(info.param.name); });

}  // namespace
