// The kept display names of records.
#include "data/text/cached_text.h"

#include <unordered_map>

#include "data/info/skill_records.h"
#include "data/text/bt_text.h"

namespace tovrane {

namespace {

// Keeps category-1 names by record id, so a repeated request skips the text lookup and returns the
// same string.
std::unordered_map<std::int32_t, wstring_t>& kept_names() {
  static std::unordered_map<std::int32_t, wstring_t> names;
  return names;
}

const wstring_t& empty_name() {
  static const wstring_t empty;
  return empty;
}

}  // namespace

const wstring_t& cached_text_get(const std::int32_t id) {
  std::unordered_map<std::int32_t, wstring_t>& names = kept_names();
  const auto found = names.find(id);
  if (found != names.end()) return found->second;
  // An id without a name is kept too, as an empty text. References into an unordered_map survive
  // later insertions, so a returned name stays valid until clear_cached_texts.
  return names.emplace(id, bt_text_wide(find_bt_text(1, id))).first->second;
}

const wstring_t& cached_text_get(const info::skillinf_t* record) {
  return record != nullptr ? cached_text_get(record->id()) : empty_name();
}

void clear_cached_texts() { kept_names().clear(); }

}  // namespace tovrane
