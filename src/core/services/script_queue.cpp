// The script queue's owner script, its per-pass and draw rules and its runner.
#include "core/services/script_queue.h"

#include <algorithm>

#include "app/process/process.h"
#include "core/lua/story_engine.h"
#include "core/scene/core.h"
#include "tlib/files/file_names.h"

namespace tovrane::core {
namespace {

constexpr int kScriptFileKind = 6;

// The file's name without folder and extension.
std::u16string BaseName(const std::u16string& file_name) {
  const std::size_t slash = file_name.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

// "battle_test" and "test", in any letter case.
bool IsTestScript(const std::u16string& file_name) {
  std::u16string name = BaseName(file_name);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](const char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  return name == u"battle_test" || name == u"test";
}

// The base name of the topmost script that is no test script (the topmost one when all are).
std::u16string FindOwnerScript() {
  const std::vector<std::u16string> stack = story::script_stack();
  if (stack.empty()) return {};
  const auto owner = std::find_if(stack.rbegin(), stack.rend(), [](const auto& name) { return !IsTestScript(name); });
  const std::u16string name = BaseName(owner != stack.rend() ? *owner : stack.back());
  return CreateFileName(ResourceFileNames, kScriptFileKind, name.c_str());
}

bool OnTop(const core_t& core) { return core.current_process() && GetTopProcess() == core.current_process(); }

}  // namespace

script_queue_t::script_queue_t(core_t& core)
    : owner_script_(FindOwnerScript()), core_(core) {
  if (lua_State* const state = story::story_engine().state) lua_gc(state, LUA_GCCOLLECT, 0);
}

script_queue_t::~script_queue_t() {
  if (on_end_) {
    const std::function<void()> on_end = std::move(on_end_);
    on_end_ = nullptr;
    on_end();
  }
  token_.reset();
  // The state of now: the script engine may have closed and re-created it since.
  if (lua_State* const state = story::story_engine().state) lua_gc(state, LUA_GCCOLLECT, 0);
}

void script_queue_t::make_token() {
  token_ = std::make_shared<int>(1);
  core_.life_list().entries.push_back(token_);
}

bool script_queue_t::per_pass(const advancer::state_t& state) {
  if (!state.focused) return false;
  if (!calls_.empty() && !token_) make_token();
  if (on_end_) {
    const std::function<void()> on_end = std::move(on_end_);
    on_end_ = nullptr;
    on_end();
  }
  return !calls_.empty() && OnTop(core_) && run();
}

void script_queue_t::draw_rule() {
  if (!calls_.empty() && !token_) make_token();
  if (calls_.empty() && token_ && OnTop(core_)) {
    token_.reset();
    core_.suppress_input();
  }
}

bool script_queue_t::run() {
  while (!calls_.empty()) {
    call_t call = std::move(calls_.front());
    calls_.pop_front();
    on_end_ = std::move(call.after);
    if (call.before) call.before();
    story::clear_auto_mode();
    if (story::skip_mode()) story::toggle_skip_mode();
    if (story::call_script_label(call.script.empty() ? owner_script_ : call.script, call.label)) {
      running_ = true;
      return true;
    }
  }
  return false;
}

}  // namespace tovrane::core
