// The memory variables, shared by all saves through the global game data file, and the reset
// of the variables.
#include "script/save/memory_variables.h"

#include <algorithm>

#include "core/lua/call.h"
#include "data/state/reset/game_data_reset.h"
#include "platform/files/files.h"
#include "script/engine/script_call.h"
#include "script/engine/script_engine.h"
#include "script/save/save_image.h"
#include "script/variables/script_variables.h"
#include "tlib/files/file_load.h"
#include "tlib/files/stored_fields.h"

namespace tovrane::script {
namespace {

std::vector<std::string>& MemoryNames() {
  static std::vector<std::string> names;
  return names;
}

// The global game data file's variables as read while a hold lasts, and the file change count
// they were read at.
struct HeldReading {
  int holds = 0;
  bool kept = false;
  bool found = false;
  std::uint64_t changes = 0;
  script_variable_store variables;
};

HeldReading& Held() {
  static HeldReading held;
  return held;
}

// The global game data file's image and its 'SCR ' variables; false when either is missing.
bool ReadGlobalVariables(save_image_t& image, script_variable_store& store) {
  const std::u16string path = save_file_path(kGlobalGameDataNumber);
  if (path.empty() || !FindFileInfo(path.c_str(), nullptr, nullptr)) return false;
  if (!read_save_file(path.c_str(), 0, image) || image.data.empty()) return false;
  return parse_script_section(image.data.data(), image.data.size(), store);
}

// The data block with its 'SCR ' section rewritten from `store`: entries in place, names new
// to the section appended at its end; what follows the section moves back unchanged.
std::vector<std::uint8_t> RewriteSection(const std::vector<std::uint8_t>& data, const script_variable_store& store) {
  const std::size_t length = stored::GetU32(data.data() + 8);
  std::vector<std::uint8_t> section(data.begin(), data.begin() + length);
  script_variable_store seen;
  for (std::size_t position = kScriptSectionHeadSize; position < length;) {
    const auto* name_begin = reinterpret_cast<const char*>(section.data() + position);
    const std::string name(name_begin);
    std::uint8_t* cell = section.data() + position + name.size() + 1;
    if (const auto found = store.find(name); found != store.end()) {
      stored::PutU32(cell, found->second.first);
      stored::PutU32(cell + 4, found->second.second);
    }
    seen.emplace(name, script_cell_t{});
    position += name.size() + 1 + 8;
  }
  script_variable_store added;
  for (const auto& [name, cell] : store) {
    if (!seen.count(name)) added.emplace(name, cell);
  }
  std::vector<std::uint8_t> appended;
  append_script_section(added, appended);
  section.insert(section.end(), appended.begin() + kScriptSectionHeadSize, appended.end());
  stored::PutU32(section.data() + 8, static_cast<std::uint32_t>(section.size()));
  section.insert(section.end(), data.begin() + length, data.end());
  return section;
}

// The global game data file's variables, null when it is missing or unreadable; under a hold,
// the reading kept while no file has changed since.
const script_variable_store* GlobalVariables(script_variable_store& scratch) {
  HeldReading& held = Held();
  const std::uint64_t changes = platform::FileChangeCount();
  if (held.holds > 0 && held.kept && held.changes == changes) return held.found ? &held.variables : nullptr;
  save_image_t image;
  const bool found = ReadGlobalVariables(image, scratch);
  if (held.holds == 0) return found ? &scratch : nullptr;
  held.kept = true;
  held.found = found;
  held.changes = changes;
  held.variables = std::move(scratch);
  return found ? &held.variables : nullptr;
}

// A full collection of the engine's state; a raising `__gc` is reported as a script error.
void CollectScriptGarbage() {
  std::string error;
  if (lua::collect_garbage(GetScriptState(), &error)) return;
  ReportScriptError("collecting garbage", error);
  AddScriptError();
}

}  // namespace

const std::vector<std::string>& memory_var_names() { return MemoryNames(); }

void add_memory_var_name(const std::string_view name) {
  std::vector<std::string>& names = MemoryNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

GlobalFileHold::GlobalFileHold() { ++Held().holds; }

GlobalFileHold::~GlobalFileHold() {
  HeldReading& held = Held();
  if (--held.holds > 0) return;
  held.kept = held.found = false;
  held.variables.clear();
}

bool restore_memory_vars() {
  script_variable_store scratch;
  const script_variable_store* const global = GlobalVariables(scratch);
  if (!global) return false;
  for (const std::string& name : MemoryNames()) {
    const auto found = global->find(name);
    script_var_cell(name) = found == global->end() ? script_cell_t{} : found->second;
  }
  return true;
}

bool redefine_memory_var(const std::string* name) {
  save_image_t image;
  script_variable_store global;
  if (!ReadGlobalVariables(image, global)) return false;
  if (name && name->empty()) return false;
  const std::vector<std::string> names = name ? std::vector<std::string>{*name} : MemoryNames();
  for (const std::string& each : names) global[each] = get_script_var_cell(each);
  image.data = RewriteSection(image.data, global);
  const std::u16string path = save_file_path(kGlobalGameDataNumber);
  return write_save_file(path.c_str(), image);
}

void init_script_vars(const bool first, const bool keep_game_data) {
  InitScriptEngine();
  clear_script_vars();
  restore_memory_vars();
  CollectScriptGarbage();
  if (first && !keep_game_data) data::discard_game_data();
  const ScriptValues arguments{ScriptValue::Boolean(first)};
  CallFunction("initialized", nullptr, 0, &arguments);
  CollectScriptGarbage();
}

namespace test {
void ClearMemoryVarNames() { MemoryNames().clear(); }
}  // namespace test

}  // namespace tovrane::script
