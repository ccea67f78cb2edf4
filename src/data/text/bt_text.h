// The battle text tables: seven data files ("btText" ... "btTextSystem") of tagged values feed
// one process-wide store of numbered categories, each mapping an id to a main text and an
// optional list of variant texts. The store reads all seven on the first lookup after start-up
// or after `invalidate_bt_text`.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/kernel/types.h"
#include "tlib/text/basic_string.h"

namespace tovrane {

// One text with its display conversions, made on first request.
class bt_text_entry_t {
 public:
  bt_text_entry_t() = default;
  explicit bt_text_entry_t(u8string_t text) : text_(std::move(text)) {}

  const u8string_t& text() const { return text_; }
  // Takes another reference to the text and drops both caches.
  void assign(const u8string_t& text);

 private:
  friend const string_t& bt_text_narrow(const bt_text_entry_t* entry);
  friend const wstring_t& bt_text_wide(const bt_text_entry_t* entry);
  u8string_t text_;
  mutable std::unique_ptr<string_t> narrow_;
  mutable std::unique_ptr<wstring_t> wide_;
};

struct bt_text_category_t {
  std::unordered_map<std::int32_t, bt_text_entry_t> texts;
  std::unordered_map<std::int32_t, std::vector<bt_text_entry_t>> variants;
};

struct u8string_hash {
  std::size_t operator()(const u8string_t& text) const { return text.hash(); }
};
// Equal texts read during one reload share one string block.
using bt_text_pool = std::unordered_set<u8string_t, u8string_hash>;

// The main entry of (category, id), or null.
const bt_text_entry_t* find_bt_text(std::int32_t category, std::int32_t id);
// Index 0 as find_bt_text; from 1 the entry at that place of the id's variant list, or null.
const bt_text_entry_t* find_bt_text_variant(std::int32_t category, std::int32_t id, std::int32_t index);
// The number of texts (lines) of (category, id): the variant list's length, 1 for a main text
// alone, 0 when the id is missing.
std::int32_t bt_text_line_count(std::int32_t category, std::int32_t id);

// The entry's text in the thread's code page or in UTF-16, converted once; a null entry gives a
// process-wide empty string of each form.
const string_t& bt_text_narrow(const bt_text_entry_t* entry);
const wstring_t& bt_text_wide(const bt_text_entry_t* entry);

// Reads one table file into the store.
void load_bt_text(const WCHAR* table_name, bt_text_pool& pool);
// Reads the seven tables when the reload flag is set (under the global lock), clearing it.
void reload_bt_text();
// Empties the store and sets the reload flag. Entries obtained earlier are gone.
void invalidate_bt_text();

// The seven tables in load order.
inline constexpr const WCHAR* bt_text_tables[] = {u"btText",      u"btTextCategorized", u"btTextRace",
                                                  u"btTextItem",  u"btTextSkill",       u"btTextSource",
                                                  u"btTextSystem"};

}  // namespace tovrane
