// Loading and looking up the battle text tables. Warning lines keep the source name the game's
// logs have always shown, "src\battle\btText".
#include "data/text/bt_text.h"

#include <atomic>

#include "data/tagged_numbers.h"
#include "data/text/cached_text.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log_stream.h"
#include "tlib/tagged/deserialize.h"

namespace tovrane {
namespace {

using text_store = std::unordered_map<std::int32_t, bt_text_category_t>;

// Keeps every battle text in one process-wide map and answers lookups by category and id. A lookup
// tests the reload flag first; when it is set, the tables are parsed in order, root members
// becoming categories and their members ids. A later table replaces the main text of an id it
// repeats, while its variants are added behind those already there. The pointers handed out lead
// into the store, so they must not be kept across an invalidation.
text_store& bt_text_store() {
  static text_store categories;
  return categories;
}

// Starts true, so the first lookup loads the tables without a separate start-up call.
std::atomic<bool>& reload_pending() {
  static std::atomic<bool> pending{true};
  return pending;
}

// The numbers printed in the parentheses of a warning. They are fixed values, so moving code here
// does not change the log.
enum warning_line : std::int32_t {
  line_load_error = 101,
  line_root_type = 110,
  line_group_type = 118,
  line_value_type = 146,
};

// Returns the open stream: the caller adds the reason and must finish the line with LOG::endl.
LOG::logstream& warning(std::int32_t line, const WCHAR* table_name) {
  return LOG::logstream::instance() << "src\\battle\\btText(" << line << "): warning: " << table_name;
}

// A scalar's text (strings as their UTF-8 bytes, other scalars as the value formatter writes
// them); a container gives the empty text.
u8string_t scalar_text(const value_node& node) {
  const auto view = node.scalar();
  if (!view.tag) return {};
  return format_value(view.tag, view.end, node.table().get()).text;
}

// When an equal text is already in the set, insert leaves it there and returns that one, so the
// copy handed back refers to the earlier block. Empty texts bypass the set.
u8string_t pooled(bt_text_pool& pool, u8string_t text) {
  if (text.empty()) return text;
  return *pool.insert(std::move(text)).first;
}

// The first element is the main text, and with two or more the whole array, first element
// included, becomes the variant list, so array and variant indexes agree. For "a", "b", "c" the
// main text is "a", index 1 gives "b" and the line count is 3. A single element makes no list, and
// an empty array creates no entry.
void load_array(const value_array& elements, std::int32_t category, std::int32_t id, bt_text_pool& pool) {
  if (elements.empty()) return;
  bt_text_category_t& record = bt_text_store()[category];
  record.texts[id].assign(pooled(pool, scalar_text(elements.front())));
  if (elements.size() < 2) return;
  std::vector<bt_text_entry_t>& variants = record.variants[id];
  variants.reserve(variants.size() + elements.size());
  // Variants keep their UTF-8 bytes, as main texts do.
  for (const value_node& element : elements)
    variants.emplace_back(data::tdl_is_null(element) ? u8string_t{} : pooled(pool, scalar_text(element)));
}

void load_category(const value_object& texts, const WCHAR* table_name, std::int32_t category, bt_text_pool& pool) {
  for (const auto& [key, value] : texts) {
    const std::int32_t id = data::tdl_key_number(key);
    if (const value_array* elements = value.array()) {
      load_array(*elements, category, id, pool);
    } else if (data::tdl_is_string(value)) {
      u8string_t text = pooled(pool, scalar_text(value));
      bt_text_store()[category].texts[id].assign(text);
    } else {
      // Anything but an array or a string is logged with its key and skipped, and the loop goes
      // on. The test on c_str is needed because a string_view must not be built from a null
      // pointer.
      warning(line_value_type, table_name) << " unknown value type. " << std::string_view(key.c_str() ? key.c_str() : "")
                                           << LOG::endl;
    }
  }
}

}  // namespace

void bt_text_entry_t::assign(const u8string_t& text) {
  // Both conversions must go with the old text, since the getters reuse a cache that is present
  // without comparing it.
  text_ = text;
  narrow_.reset();
  wide_.reset();
}

const string_t& bt_text_narrow(const bt_text_entry_t* entry) {
  static const string_t empty;
  if (!entry) return empty;
  // A null pointer means "not converted yet", which keeps a converted empty text from being
  // converted again.
  if (!entry->narrow_) entry->narrow_ = std::make_unique<string_t>(u8string_to_narrow(entry->text_));
  return *entry->narrow_;
}

const wstring_t& bt_text_wide(const bt_text_entry_t* entry) {
  static const wstring_t empty;
  if (!entry) return empty;
  if (!entry->wide_) entry->wide_ = std::make_unique<wstring_t>(u8string_to_wstring(entry->text_));
  return *entry->wide_;
}

void load_bt_text(const WCHAR* table_name, bt_text_pool& pool) {
  const deserialized_file file = deserialize_file(table_name, false, false);
  if (!file.buffer) {
    warning(line_load_error, table_name) << " load error." << LOG::endl;
    return;
  }
  // The root object belongs to the file, which must therefore stay in scope until the loop ends.
  const value_object* const root = file.root.object();
  if (!root) {
    warning(line_root_type, table_name) << " unknown root type." << LOG::endl;
    return;
  }
  for (const auto& [key, value] : *root) {
    if (const value_object* texts = value.object()) {
      load_category(*texts, table_name, data::tdl_key_number(key), pool);
    } else {
      warning(line_group_type, table_name) << " unknown group type." << LOG::endl;
    }
  }
}

void reload_bt_text() {
  const scoped_lock_t hold(GetGlobalLock());
  // The flag is taken again under the lock: a second caller that saw it set and waited here finds
  // it false and leaves, so variants are not appended twice.
  if (!reload_pending().exchange(false)) return;
  bt_text_pool pool(8);
  pool.max_load_factor(1.0f);
  for (const WCHAR* table : bt_text_tables) load_bt_text(table, pool);
}

void invalidate_bt_text() {
  clear_cached_texts();
  // The store is emptied before the flag goes up. Loading only adds and replaces, so old variants
  // left here would stay in front of the new ones.
  bt_text_store().clear();
  reload_pending().store(true);
}

const bt_text_entry_t* find_bt_text(std::int32_t category, std::int32_t id) {
  if (reload_pending().load()) reload_bt_text();
  const text_store& categories = bt_text_store();
  const auto found = categories.find(category);
  if (found == categories.end()) return nullptr;
  const auto text = found->second.texts.find(id);
  return text != found->second.texts.end() ? &text->second : nullptr;
}

const bt_text_entry_t* find_bt_text_variant(std::int32_t category, std::int32_t id, std::int32_t index) {
  // Index 0 takes the main text, so it also works for an id that has no variant list.
  if (index == 0) return find_bt_text(category, id);
  if (reload_pending().load()) reload_bt_text();
  const text_store& categories = bt_text_store();
  const auto found = categories.find(category);
  if (found == categories.end()) return nullptr;
  const auto list = found->second.variants.find(id);
  if (list == found->second.variants.end() || index < 0 || static_cast<std::size_t>(index) >= list->second.size())
    return nullptr;
  return &list->second[static_cast<std::size_t>(index)];
}

std::int32_t bt_text_line_count(std::int32_t category, std::int32_t id) {
  if (find_bt_text(category, id) == nullptr) return 0;
  // The successful lookup above has loaded the tables and proved that the category exists, so this
  // find needs no check.
  const bt_text_category_t& texts = bt_text_store().find(category)->second;
  const auto list = texts.variants.find(id);
  return list != texts.variants.end() ? static_cast<std::int32_t>(list->second.size()) : 1;
}

}  // namespace tovrane
