// The script variable store and its 'SCR ' section form.
#include "script/variables/script_variables.h"

#include <cstring>
#include <tuple>
#include <utility>

#include "tlib/files/stored_fields.h"

namespace tovrane::script {
namespace {

// Keeps the named cells in one map built on first use, and converts such maps to and from a byte
// section. The accessors for single variables all go through this map, while the parser and the
// writer take whichever map they are given. A section can therefore be parsed into a map of the
// caller's, checked, and only then exchanged with the live one.
script_variable_store& Store() {
  static script_variable_store store;
  return store;
}

constexpr std::size_t kCellSize = 8;

}  // namespace

const script_variable_store& script_variables() { return Store(); }

void clear_script_vars() { Store().clear(); }

std::int32_t get_script_var(const std::string_view name) {
  return static_cast<std::int32_t>(get_script_var_cell(name).first);
}

double get_script_var_real(const std::string_view name) { return get_script_var_cell(name).as_real(); }

script_cell_t get_script_var_cell(const std::string_view name) {
  const auto found = Store().find(name);
  return found == Store().end() ? script_cell_t{} : found->second;
}

// Both words are overwritten, so nothing of a double stored earlier stays in the upper half.
void set_script_var(const std::string_view name, const std::int32_t value) {
  script_var_cell(name) = {static_cast<std::uint32_t>(value), 0};
}

// The reference stays good while other variables are added or erased, since map nodes do not move;
// erasing this name, or emptying or replacing the store, ends it.
script_cell_t& script_var_cell(const std::string_view name) {
  const auto found = Store().find(name);
  if (found != Store().end()) return found->second;
  return Store().emplace(std::string(name), script_cell_t{}).first->second;
}

bool has_script_var(const std::string_view name) { return Store().find(name) != Store().end(); }

bool erase_script_var(const std::string_view name) {
  const auto found = Store().find(name);
  if (found == Store().end()) return false;
  Store().erase(found);
  return true;
}

bool parse_script_section(const std::uint8_t* bytes, const std::size_t size, script_variable_store& store) {
  store.clear();
  if (!bytes || size < kScriptSectionHeadSize || stored::GetU32(bytes) != kScriptSectionTag) return false;
  const std::size_t length = stored::GetU32(bytes + 8);
  // The length counts the head too, so 12 is the smallest valid value: a section without
  // variables.
  if (length < kScriptSectionHeadSize || length > size) return false;
  std::size_t position = kScriptSectionHeadSize;
  while (position < length) {
    const void* nul = std::memchr(bytes + position, 0, length - position);
    if (!nul) break;
    const std::size_t name_end = static_cast<const std::uint8_t*>(nul) - bytes;
    if (length - (name_end + 1) < kCellSize) break;
    const std::uint8_t* cell = bytes + name_end + 1;
    // Saved sections list their names in order: each goes in at the end without a search (a name
    // out of order is searched for, a repeated one keeps its first cell).
    // The name is made in its node, not made first and moved in.
    store.emplace_hint(store.end(), std::piecewise_construct,
                       std::forward_as_tuple(reinterpret_cast<const char*>(bytes + position), name_end - position),
                       std::forward_as_tuple(script_cell_t{stored::GetU32(cell), stored::GetU32(cell + 4)}));
    position = name_end + 1 + kCellSize;
  }
  // Both breaks above leave the position short of the length, so a cut entry empties the result. A
  // section with the one variable "ab" ends exactly at 12 + 2 + 1 + 8 = 23.
  if (position != length) {
    store.clear();
    return false;
  }
  return true;
}

// Parses straight into the live store: a refused section leaves no variables, not the earlier
// ones.
bool load_script_vars(const std::uint8_t* bytes, const std::size_t size) {
  return parse_script_section(bytes, size, Store());
}

void take_script_vars(script_variable_store& store) {
  Store().swap(store);
  store.clear();
}

void append_script_section(const script_variable_store& store, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + kScriptSectionHeadSize);
  for (const auto& [name, cell] : store) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    const std::size_t at = out.size();
    out.resize(at + kCellSize);
    stored::PutU32(out.data() + at, cell.first);
    stored::PutU32(out.data() + at + 4, cell.second);
  }
  stored::PutU32(out.data() + start, kScriptSectionTag);
  stored::PutU32(out.data() + start + 4, kScriptSectionVersion);
  // Known only once the entries are in. The head is addressed by offset because growing the vector
  // may move its bytes.
  stored::PutU32(out.data() + start + 8, static_cast<std::uint32_t>(out.size() - start));
}

}  // namespace tovrane::script
