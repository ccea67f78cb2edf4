// The story-flow commands: branches, the saved label, the replay's end, the curtain and labels.
#include "script/bindings/flow_commands.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "script/bindings/command_texts.h"
#include "script/bindings/owned_box.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/scene/draw/page_commands.h"
#include "script/scene/entry/save_point.h"
#include "script/state/scene_state.h"
#include "tlib/rounding.h"
#include "tlib/sys/log.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::command_texts::Wide;

// Bounds the index and is also the count in the log text; the assertion in `flow_cmd_branch` ties
// it to the number of name parameters.
constexpr std::int32_t kBranchNames = 16;

}  // namespace

void flow_cmd_branch(const double index, const char* const name1, const char* const name2, const char* const name3,
                     const char* const name4, const char* const name5, const char* const name6,
                     const char* const name7, const char* const name8, const char* const name9,
                     const char* const name10, const char* const name11, const char* const name12,
                     const char* const name13, const char* const name14, const char* const name15,
                     const char* const name16) {
  const char* const names[] = {name1, name2,  name3,  name4,  name5,  name6,  name7,  name8,
                               name9, name10, name11, name12, name13, name14, name15, name16};
  static_assert(std::size(names) == kBranchNames);
  // Cut before the range test, so -0.5 picks the first name and 15.9 the last, while -1 and 16 are
  // refused.
  const std::int32_t at = tovrane::truncate_to_int32(index);
  if (at < 0 || at >= kBranchNames) {
    LogPrintfA("Branch(%d): error no. (%d)", kBranchNames, at);
    return;
  }
  // `Wide` turns nil into an empty text, so a missing name and an empty one both stop here, before
  // a script path is made.
  const std::u16string name = Wide(names[at]);
  if (name.empty()) return;
  tovrane::script::ExecScript(tovrane::script::ScriptPath(name), std::string());
}

lua_Object flow_cmd_saved_label(lua_State* const state) {
  const std::string& label = tovrane::script::scene_state().saved_label;
  // The size takes in the terminating null, so the box holds a complete C string: a label of 5
  // characters is passed as 6 bytes.
  return tovrane::script::push_owned_box(state, label.c_str(), label.size() + 1, "const");
}

void flow_cmd_abort_save_point() { tovrane::script::abort_save_point(); }

void flow_cmd_curtain(const bool close, const double seconds) { tovrane::script::curtain_command(close, seconds); }

bool flow_cmd_is_exist_label(const char* const label, const char* const script) {
  // Tested first, so no label lookup is made without an engine.
  if (!tovrane::script::GetScriptEngine()) return false;
  const std::string name = Narrow(script);
  // The empty test must come before `front()`, which needs at least one character. A null path
  // stands for the running script.
  if (name.empty() || name.front() == '*') return tovrane::script::IsExistLabel(nullptr, Narrow(label));
  // `script` cannot be null here, since nil gave an empty name above. The original bytes are
  // passed because this name is in the ANSI code page, unlike the UTF-8 names that
  // `flow_cmd_branch` takes.
  const std::u16string path = tovrane::script::command_texts::AnsiScriptPath(script);
  return tovrane::script::IsExistLabel(&path, Narrow(label));
}
