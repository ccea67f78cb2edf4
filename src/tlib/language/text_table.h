// Localised text tables: texts of the current language's document ("lang_<tag>.bin" beside
// the program) served by table and index, each table backed by a built-in list so the user
// interface never lacks a text. Tables decode once on first use; array-form members decode
// each element on its first access. Returned pointers live as long as the process (or, for
// a test document, as long as that document and the table).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "platform/kernel/types.h"

// One text of a table; state 0 not decoded, 1 text, 2 no text, -1 decode error (empty text).
struct TextEntry {
  std::u16string text;
  std::atomic<std::int8_t> state{0};
};

struct TextTable {
  explicit TextTable(const char* member) : name(member) {}
  std::mutex lock;
  // Array form: one entry per element. Object form: the named indices in ascending order,
  // with their entries; count is one past the highest.
  std::unique_ptr<TextEntry[]> entries;
  std::unique_ptr<std::uint32_t[]> indices;
  std::size_t stored = 0;
  std::size_t count = 0;
  // 0 not decoded, 1 decoded, -1 absent.
  std::atomic<std::int32_t> state{0};
  // The array member in array form; a shared empty value in object form.
  const nlohmann::json* array = nullptr;
  const char* name;
};

struct BuiltinTexts {
  const WCHAR* const* texts;  // an entry may be null
  std::size_t count;
};

struct TextTableRef {
  TextTable* table;
  BuiltinTexts builtin;
};

struct KeyedTextTable {
  explicit KeyedTextTable(const char* member) : name(member) {}
  struct Member {
    std::string name;
    const nlohmann::json* value;
  };
  struct Cached {
    std::u16string text;
    std::int8_t state;
  };
  std::mutex lock;
  std::unordered_map<std::int32_t, Member> keys;
  std::atomic<std::int32_t> state{0};
  const char* name;
  std::unordered_map<std::int32_t, Cached> cache;
};

struct BuiltinKeyedText {
  std::int32_t key;
  const WCHAR* text;  // may be null
};

struct BuiltinKeyedTexts {
  BuiltinKeyedTexts(const BuiltinKeyedText* list, std::size_t size) : pairs(list), count(size) {}
  std::mutex lock;
  const BuiltinKeyedText* pairs;
  std::size_t count;
  std::unordered_map<std::int32_t, const WCHAR*> map;
  std::atomic<std::int32_t> state{0};  // 0 not built, 1 built, -1 failed
};

// The root object of the current language document, or null; loaded once per process.
const nlohmann::json* GetUIDocument();
// Reads a document: the root when it is an object, else nothing with an error in the log
// ("Error: <folder>.bin: ..."), also given in `error_line` (empty when it loaded). folder names
// the document in the messages.
std::optional<nlohmann::json> LoadUIDocumentFile(const std::u16string& path, const std::u16string& folder,
                                                 std::u16string* error_line = nullptr);
// Writes the current document's load error again: a load before the log started (the
// single-instance check needs the product's title) wrote it where nobody reads it. A document
// not loaded yet is loaded now, writing its line once.
void LogUIDocumentErrorAgain();

void DecodeTextTable(TextTable& table);
const WCHAR* GetLocalizedText(TextTable& table, std::uint32_t index, bool& missing);
// Never null: the document's text, else the built-in text, else an empty text.
const WCHAR* GetLocalizedTextAt(const TextTableRef& ref, std::uint32_t index);
// A text used as a printf pattern. A document's text is used only when the arguments it
// reads (platform::FormatArgumentKinds) are a leading part of `arguments`, the kinds the
// caller passes; otherwise the built-in text is used and the mismatch logged once per text.
const WCHAR* GetLocalizedFormatAt(const TextTableRef& ref, std::uint32_t index, std::string_view arguments);
// As GetLocalizedTextAt, but null when the index lies beyond the built-in list.
const WCHAR* text_table_get(const TextTableRef& ref, std::uint32_t index);

void DecodeKeyedTable(KeyedTextTable& table);
const WCHAR* GetKeyedText(KeyedTextTable& table, std::int32_t key, bool& missing);
const WCHAR* FindBuiltinKeyedText(BuiltinKeyedTexts& list, std::int32_t key, bool& missing);

// A decimal index key: its value, or nothing with blank = true for a key of only spaces and
// tabs (blank = false: not a key).
std::optional<std::int32_t> ParseIndexKey(const std::string& text, bool& blank);

// Texts of document values (hr 0 text, 1 no text, negative a decode error).
struct DecodedText {
  std::u16string text;
  HRESULT hr;
};
DecodedText DecodeTextValue(const nlohmann::json& value);
DecodedText DecodeTextElement(const nlohmann::json& element);
// Compact text of a value: null, bare strings, booleans as 1/0, numbers in the stream's
// default notation, [a,b] and {k:v} with bare keys.
std::string WriteValueText(const nlohmann::json& value);

// The program's tables.
const TextTableRef& AppTexts();       // "app", option descriptions
const TextTableRef& SystemTexts();    // "system", shell, menus, system menus, version
const TextTableRef& SaveLoadTexts();  // "saveload", save data and the save and load menus
const TextTableRef& PadDInputTexts();  // "pad_dinput", DirectInput pad control names
const TextTableRef& PadXInputTexts();  // "pad_xinput", XInput pad control names
KeyedTextTable& KeyboardTexts();      // "keyboard", key names by virtual-key code
BuiltinKeyedTexts& BuiltinKeyboardTexts();

// The built-in lists (their counts belong to the document format).
BuiltinTexts BuiltinAppTexts();
BuiltinTexts BuiltinSystemTexts();
BuiltinTexts BuiltinSaveLoadTexts();
BuiltinTexts BuiltinPadDInputTexts();
BuiltinTexts BuiltinPadXInputTexts();
const BuiltinKeyedText* BuiltinKeyboardPairs(std::size_t& count);

namespace INTERNATIONAL::test {
// Serves document (null: no document) in place of the current language's one.
void OverrideUIDocument(const nlohmann::json* document);
void RestoreUIDocument();
// Returns the program's tables to "not decoded" (earlier texts become invalid).
void ResetTextTables();
}  // namespace INTERNATIONAL::test
