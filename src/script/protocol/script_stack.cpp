// The script protocol over the engine's script stack. A script function may reach back into
// the protocol, or even shut the engine down, so every step fetches the engine again after a
// call and keeps no reference into the stack across one.
#include "script/protocol/script_stack.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/process/process.h"
#include "platform/files/paths.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_call.h"
#include "script/protocol/script_process.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/localized_path.h"
#include "tlib/sys/log.h"
#include "tlib/text/grapheme.h"
#include "tlib/text/grapheme_icu.h"

namespace tovrane::script {
namespace {

constexpr std::size_t kStackNameLimit = 255;
constexpr std::size_t kFunctionNameCapacity = 256;
// Loop functions one frame may follow: far above any real script, and low enough that a
// script that calls itself for ever fails the frame before it uses much memory.
constexpr int kStepLimit = 10000;

bool IsIdentifierUnit(const char16_t unit) {
  if (unit == u'_') return true;
  if (const GRAPHEME::IcuCharClasses* classes = GRAPHEME::GetIcuCharClasses()) {
    return classes->test[GRAPHEME::IcuCharClasses::alnum](unit) != 0;
  }
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

std::u16string IdentifierOf(const std::u16string& name) {
  std::u16string identifier = name;
  for (char16_t& unit : identifier) {
    if (!IsIdentifierUnit(unit)) unit = u'_';
  }
  return identifier;
}

std::u16string NameOfPath(const std::u16string& path) {
  std::u16string name = PathFindFileNameW(path.c_str());
  name.resize(platform::Length(name.c_str()));
  PathRemoveExtensionW(name.data());
  name.resize(platform::Length(name.c_str()));
  if (name.size() > kStackNameLimit) name.resize(kStackNameLimit);
  return name;
}

// "_<identifier><suffix>", cut to the 256-byte buffer of the protocol.
std::string FunctionName(const std::u16string& identifier, const char* suffix) {
  char name[kFunctionNameCapacity];
  std::snprintf(name, sizeof name, "_%s%s", platform::Utf16ToUtf8(identifier).c_str(), suffix);
  return name;
}

std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }

bool HasEventHandler() {
  const ScriptEngine* engine = GetScriptEngine();
  return engine && engine->event_handler;
}

// The handler's answer, or 1 when no handler is installed.
std::int32_t SendEvent(const ScriptEvent code, const bool result) {
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || !engine->event_handler) return 1;
  return engine->event_handler(engine, code, result ? 1 : 0, engine->user_value);
}

bool Notifying() {
  const ScriptEngine* engine = GetScriptEngine();
  return engine && engine->notify;
}

void SetNotify(const bool notify) {
  if (ScriptEngine* engine = GetScriptEngine()) engine->notify = notify;
}

// Runs `operation` as a nested one: the notify flag is clear while it runs.
template <typename Operation>
bool Nested(Operation operation) {
  SetNotify(false);
  const bool result = operation();
  SetNotify(true);
  return result;
}

bool PopFrame() {
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || engine->stack.empty()) return false;
  engine->popped_process = engine->stack.back().process;
  engine->stack.pop_back();
  SendEvent(kEventPopped, false);
  if (ScriptEngine* const now = GetScriptEngine()) now->popped_process = nullptr;
  return true;
}

void DumpScriptStack() {
  LogPrintfW(u"-- Script call stack");
  if (const ScriptEngine* engine = GetScriptEngine()) {
    const std::vector<ScriptFrame> frames = engine->stack;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
      const LocalizedPath path(ScriptPath(frame->name).c_str());
      LogPrintfW(u"%s[%s]:", path.is_null() ? u"" : path.c_str(), Wide(frame->label).c_str());
    }
  }
  LogPrintfW(u"--");
}

std::optional<ScriptFrame> TopFrame() {
  const ScriptEngine* engine = GetScriptEngine();
  if (!engine || engine->stack.empty()) return std::nullopt;
  return engine->stack.back();
}

}  // namespace

std::u16string ScriptPath(const std::u16string& name) {
  const LPCWSTR path = CreateFileName(ResourceFileNames, ScriptFileKind, name.c_str());
  return path ? std::u16string(path) : std::u16string();
}

ScriptFrame MakeScriptFrame(const std::u16string& path, const std::string& label) {
  ScriptFrame frame;
  frame.path = path;
  frame.name = NameOfPath(path);
  frame.label = label;
  frame.identifier = IdentifierOf(frame.name);
  return frame;
}

bool LoadScript(const std::u16string& path) {
  const ScriptEngine* engine = GetScriptEngine();
  if (!engine) return false;
  if (engine->loaded.count(path)) return true;
  DWORD size = 0;
  BYTE* data = LoadDataFile(path.c_str(), &size, 0);
  if (!data || size == 0) {
    LocalFree(data);
    LogPrintfW(u"error: LoadScript: script is not found. %s", path.c_str());
    return false;
  }
  // A file chunk is named "@" and its path, so the interpreter keeps the path's tail (not its
  // head, as for other names) in every message and the traceback finds the file again.
  const LocalizedPath resolved(path.c_str());
  const std::u16string chunk_name = u"@" + (resolved.is_null() ? path : resolved.text());
  const bool executed = ExecuteBuffer(data, size, chunk_name.c_str());
  LocalFree(data);
  if (executed) {
    if (ScriptEngine* current = GetScriptEngine()) current->loaded.insert(path);
  }
  return executed;
}

bool CallScript(const std::u16string& path, const std::string& label, const std::u16string& context) {
  if (!LoadScript(path)) {
    LogPrintfW(u"error%s script is not found. %s[%s]", context.c_str(), path.c_str(), Wide(label).c_str());
    DumpScriptStack();
    return false;
  }
  ScriptEngine* engine = GetScriptEngine();
  if (!engine) return false;
  const ScriptFrame frame = MakeScriptFrame(path, label);
  engine->stack.push_back(frame);
  const ScriptValues arguments{ScriptValue::String(label)};
  const bool result = CallFunction(FunctionName(frame.identifier, "_jump_").c_str(), nullptr, 0, &arguments);
  SendEvent(kEventPushed, result);
  if (Notifying()) SendEvent(kEventCall, result);
  return result;
}

bool ExecScript(const std::u16string& path, const std::string& label) {
  PopFrame();
  if (!Notifying()) return CallScript(path, label, u": ExecScript:");
  const bool result = Nested([&] { return CallScript(path, label, u": ExecScript:"); });
  SendEvent(kEventExec, result);
  return result;
}

bool JumpScript(const std::string& label) {
  const std::optional<ScriptFrame> top = TopFrame();
  if (!top) {
    LogPrintfW(u"error: JumpScript: script is not found. [%s]", Wide(label).c_str());
    return false;
  }
  if (!Notifying()) return ExecScript(top->path, label);
  const bool result = Nested([&] { return ExecScript(top->path, label); });
  SendEvent(kEventJump, result);
  return result;
}

bool IsExistLabel(const std::u16string* path, const std::string& label) {
  const ScriptEngine* engine = GetScriptEngine();
  if (!engine || engine->stack.empty()) return false;
  std::u16string identifier = engine->stack.back().identifier;
  if (path) {
    const ScriptFrame* found = nullptr;
    for (const ScriptFrame& frame : engine->stack) {
      if (platform::EqualsFolded(frame.path, *path)) {
        found = &frame;
        break;
      }
    }
    if (found) {
      identifier = found->identifier;
    } else {
      if (!LoadScript(*path)) return false;
      identifier = IdentifierOf(NameOfPath(*path));
    }
  }
  const ScriptValues arguments{ScriptValue::String(label)};
  ScriptValues results;
  const bool called = CallFunction(FunctionName(identifier, "_exist_").c_str(), &results, 1, &arguments);
  return called && !results.empty() && results[0].type == LUA_TBOOLEAN && results[0].boolean;
}

std::optional<std::u16string> ScriptNameAt(const std::size_t depth) {
  const ScriptEngine* engine = GetScriptEngine();
  if (!engine || depth >= engine->stack.size()) return std::nullopt;
  return engine->stack[engine->stack.size() - 1 - depth].name;
}

std::optional<std::string> ScriptLabelAt(const std::size_t depth) {
  const ScriptEngine* engine = GetScriptEngine();
  if (!engine || depth >= engine->stack.size()) return std::nullopt;
  return engine->stack[engine->stack.size() - 1 - depth].label;
}

namespace {

bool OnProcessStack(const CProcess* const process) {
  const std::vector<CProcess*>& stack = ProcessStack();
  return std::find(stack.begin(), stack.end(), process) != stack.end();
}

// The newest frame still without its process (a jump function may have pushed or popped frames
// before its own push is told), or null.
ScriptFrame* FrameWithoutProcess(ScriptEngine& engine) {
  for (auto frame = engine.stack.rbegin(); frame != engine.stack.rend(); ++frame)
    if (!frame->process) return &*frame;
  return nullptr;
}

}  // namespace

// Each frame owns the one reference of the process made for it, and its pop releases that very
// process, whatever stands on top of the process stack by then (a label may open a menu, whose
// process is not the frame's, before it returns).
std::int32_t ScriptEventHandler(ScriptEngine* const engine, const std::int32_t code, std::int32_t, std::uint32_t) {
  switch (code) {
    case kEventMayResume:
      return IsTopProcess(CScriptProcess::kName) ? 1 : 0;
    case kEventPushed:
      if (ScriptFrame* const frame = engine ? FrameWithoutProcess(*engine) : nullptr)
        frame->process = new CScriptProcess();
      return 1;
    case kEventPopped:
      if (CProcess* const process = engine ? std::exchange(engine->popped_process, nullptr) : nullptr)
        if (OnProcessStack(process)) process->Release();
      return 1;
    default:
      return 1;
  }
}

namespace {

// What a loop function asked for.
struct LoopAnswer {
  char code = 0;
  std::optional<std::u16string> script;
  std::optional<std::string> label;
  bool well_formed = true;
};

LoopAnswer ReadLoopAnswer(const ScriptValues& results, const ScriptFrame& top) {
  LoopAnswer answer;
  const ScriptValue& code = results[0];
  if (code.type != LUA_TSTRING || code.text.empty()) {
    answer.well_formed = false;
    return answer;
  }
  answer.code = code.text[0];
  const ScriptValue& script = results[1];
  if (script.type == LUA_TSTRING) {
    answer.script = script.text.empty() ? top.name : Wide(script.text);
  } else if (script.type != LUA_TNIL) {
    answer.well_formed = false;
  }
  const ScriptValue& label = results[2];
  if (label.type == LUA_TSTRING) {
    answer.label = label.text.empty() ? top.label : label.text;
  } else if (label.type != LUA_TNIL) {
    answer.well_formed = false;
  }
  return answer;
}

// `first_type` is the interpreter's type of the first result: tables, functions and the like
// arrive as nil values and are named by their type.
bool ReportCodeError(const ScriptValue& first, const char code, const int first_type = LUA_TSTRING) {
  DebugPrint("error: RunScript: result code error. %c", code ? code : '?');
  if (first.type == LUA_TSTRING) DebugPrint("%s", first.text.c_str());
  if (first.type == LUA_TNIL && first_type != LUA_TNIL) DebugPrint("%s", lua_typename(nullptr, first_type));
  DumpScriptStack();
  return false;
}

enum class Step { go_on, wait, failed };

// 'r': the callee's frame goes; the caller is re-entered at its label at once unless the
// event handler says it may not resume in this frame.
Step ReturnToCaller() {
  PopFrame();
  if (HasEventHandler() && SendEvent(kEventMayResume, false) == 0) return Step::wait;
  const std::optional<ScriptFrame> caller = TopFrame();
  if (!caller) return Step::go_on;
  return Nested([&] { return JumpScript(caller->label); }) ? Step::go_on : Step::failed;
}

// Follows the loop functions until one answers nil or the stack is empty.
bool RunSteps() {
  int steps = 0;
  while (const std::optional<ScriptFrame> top = TopFrame()) {
    if (++steps > kStepLimit) {
      LogPrintfW(u"error: RunScript: step limit reached. %d", kStepLimit);
      DumpScriptStack();
      return false;
    }
    const ScriptValues arguments{ScriptValue::String(top->label)};
    ScriptValues results;
    std::vector<int> types;
    const bool called =
        CallFunction(FunctionName(top->identifier, "_loop_").c_str(), &results, 3, &arguments, &types);
    if (!called || ScriptErrorCount() != 0) return false;
    if (results.size() < 3) {
      LogPrintfW(u"error: RunScript: result size error. %d", static_cast<int>(results.size()));
      return false;
    }
    if (types[0] != LUA_TNIL && results[0].type == LUA_TNIL) return ReportCodeError(results[0], 0, types[0]);
    if (results[0].type == LUA_TNIL) return true;
    const LoopAnswer answer = ReadLoopAnswer(results, *top);
    bool done = false;
    switch (answer.well_formed ? answer.code : 0) {
      case 'c':
        if (!answer.script || !answer.label) return ReportCodeError(results[0], answer.code);
        done = CallScript(ScriptPath(*answer.script), *answer.label, u": CallScript:");
        break;
      case 'e':
        if (!answer.script || !answer.label) return ReportCodeError(results[0], answer.code);
        done = ExecScript(ScriptPath(*answer.script), *answer.label);
        break;
      case 'j':
        if (!answer.label) return ReportCodeError(results[0], answer.code);
        done = JumpScript(*answer.label);
        break;
      case 'r': {
        const Step step = ReturnToCaller();
        if (step == Step::wait) return true;
        done = step == Step::go_on;
        break;
      }
      default:
        return ReportCodeError(results[0], answer.code);
    }
    if (!done) return false;
  }
  return true;
}

}  // namespace

bool RunScript() {
  if (ScriptErrorCount() != 0) return false;
  bool ran = false;
  {
    const DoublePrecisionScope precision;
    ran = RunSteps();
  }
  CloseStateAfterMemoryError();
  if (ran) return true;
  AddScriptError();
  return false;
}

}  // namespace tovrane::script
