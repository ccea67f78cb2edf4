// Decoding and look-up of the localised text tables. Results are published under each
// table's lock, first writer wins; an entry or table never changes once its state is set,
// which keeps every returned pointer valid.
#include "tlib/language/text_table.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kernel/format.h"
#include "tlib/language/localize.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"
#include "tlib/text/trans_code.h"

namespace {

using json = nlohmann::json;

// Serves localised texts by table and index from the language document, with a built-in list
// behind each table. A look-up enters through text_table_get, which decodes an untouched table,
// searches it and falls back to the built-in list when it gets null. An object member is decoded
// whole at that first use; an array member just gets its slots, and an element is decoded when
// first asked for. Decoding runs outside the table's lock and is published under it, with the
// state stored last, so readers of decoded texts need no more than an acquire load.
const json& SharedEmptyValue() {
  static const json empty;
  return empty;
}

const char16_t* TableFolder() { return get_localize_info().folder.c_str(); }

// Turns the exception being handled into a failure code by rethrowing it, so it must be called
// inside a catch block; elsewhere the bare throw ends the program. A thrown code that isn't
// negative becomes E_FAIL, or EntryState would file the failure as a text.
HRESULT CaughtHResult() {
  HRESULT hr = E_FAIL;
  try {
    throw;
  } catch (const std::exception& error) {
    hr = HResultFromException(&error);
  } catch (HRESULT code) {
    hr = code;
  } catch (long code) {
    hr = static_cast<HRESULT>(code);
  } catch (...) {
  }
  return hr < 0 ? hr : E_FAIL;
}

std::int8_t EntryState(HRESULT hr) { return hr < 0 ? -1 : hr == 1 ? 2 : 1; }

// Recurses through arrays and objects without quoting or escaping, so {"a":[true,null,"x"]} comes
// out as {a:[1,null,x]} and can't be parsed back.
void WriteValue(std::ostringstream& out, const json& value) {
  switch (value.type()) {
    case json::value_t::null: out << "null"; break;
    case json::value_t::string: out << value.get_ref<const std::string&>(); break;
    case json::value_t::boolean: out << (value.get<bool>() ? 1 : 0); break;
    case json::value_t::number_integer: out << value.get<std::int64_t>(); break;
    case json::value_t::number_unsigned: out << value.get<std::uint64_t>(); break;
    case json::value_t::number_float: out << value.get<double>(); break;
    case json::value_t::array: {
      out << '[';
      bool first = true;
      for (const json& element : value) {
        if (!first) out << ',';
        first = false;
        WriteValue(out, element);
      }
      out << ']';
      break;
    }
    case json::value_t::object: {
      out << '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out << ',';
        first = false;
        out << key << ':';
        WriteValue(out, member);
      }
      out << '}';
      break;
    }
    default: break;
  }
}

// Object form: every member decoded now. Only the indices named are stored, so a large key
// costs one entry, not an entry for every index below it.
std::map<std::uint32_t, std::pair<std::u16string, std::int8_t>> DecodeObjectMembers(const TextTable& table,
                                                                                   const json& member) {
  // The map's ascending order is what the binary search in GetLocalizedTextOrThrow relies on. Keys
  // that parse alike share one entry: "07" and "7" are both 7, and "7" wins because the object
  // yields its keys in string order.
  std::map<std::uint32_t, std::pair<std::u16string, std::int8_t>> entries;
  for (const auto& [key, value] : member.items()) {
    bool blank = false;
    const std::optional<std::int32_t> index = ParseIndexKey(key, blank);
    if (!index) {
      if (!blank) DebugPrint("Error: '%S.bin': %s: %s: Unknown key.", TableFolder(), table.name, key.c_str());
      continue;
    }
    DecodedText decoded = DecodeTextValue(value);
    if (decoded.hr < 0)
      DebugPrint("Error: '%S.bin': %s: %s: Decode error. (0x%08x)", TableFolder(), table.name, key.c_str(), decoded.hr);
    if (*index < 0) {
      DebugPrint("Error: '%S.bin': %s: %s: The key was a negative number.", TableFolder(), table.name, key.c_str());
      continue;
    }
    entries[static_cast<std::uint32_t>(*index)] = {std::move(decoded.text), EntryState(decoded.hr)};
  }
  return entries;
}

struct Decoded {
  std::unique_ptr<TextEntry[]> entries;
  std::unique_ptr<std::uint32_t[]> indices;
  std::size_t stored = 0, count = 0;
};

// Whatever a losing thread decoded is freed on return, since pointers into the first result may
// already be in use. The state goes last: a reader that sees 1 also sees the fields written before
// it.
void Publish(TextTable& table, Decoded decoded, const json* array) {
  const std::lock_guard<std::mutex> guard(table.lock);
  if (table.state.load(std::memory_order_acquire) != 0) return;
  table.entries = std::move(decoded.entries);
  table.indices = std::move(decoded.indices);
  table.stored = decoded.stored;
  table.count = decoded.count;
  table.array = array;
  table.state.store(1, std::memory_order_release);
}

// Moves the state from 0 only, so a failing thread can't withdraw a table another one has
// published.
void MarkAbsent(TextTable& table) {
  const std::lock_guard<std::mutex> guard(table.lock);
  if (table.state.load(std::memory_order_acquire) == 0) table.state.store(-1, std::memory_order_release);
}

void DecodeTextTableOrThrow(TextTable& table) {
  const json* document = GetUIDocument();
  const auto member = document ? document->find(table.name) : json::const_iterator{};
  if (document == nullptr || member == document->end()) return MarkAbsent(table);
  if (member->is_array()) {
    const std::size_t count = member->size();
    // The entries start in state 0 and the table keeps a pointer to the member itself, so the
    // document must outlive the table's use.
    Publish(table, Decoded{std::make_unique<TextEntry[]>(count), nullptr, count, count}, &*member);
  } else if (member->is_object()) {
    const auto members = DecodeObjectMembers(table, *member);
    Decoded decoded{std::make_unique<TextEntry[]>(members.size()),
                    std::make_unique<std::uint32_t[]>(members.size()), members.size(), 0};
    std::size_t i = 0;
    for (const auto& [index, entry] : members) {
      decoded.indices[i] = index;
      decoded.entries[i].text = entry.first;
      decoded.entries[i].state.store(entry.second, std::memory_order_relaxed);
      ++i;
    }
    // Indices 3 and 10 give stored 2 and count 11. An empty object gives 0, which sends look-ups
    // to the built-in list.
    decoded.count = members.empty() ? 0 : std::size_t{members.rbegin()->first} + 1;
    Publish(table, std::move(decoded), &SharedEmptyValue());
  } else {
    MarkAbsent(table);
  }
}

// An entry that failed to decode yields its empty text, not null, so the built-in text doesn't
// replace it.
const WCHAR* EntryText(const TextEntry& entry, std::int8_t state) { return state == 2 ? nullptr : entry.text.c_str(); }

const WCHAR* GetLocalizedTextOrThrow(TextTable& table, std::uint32_t index, bool& missing) {
  if (index >= table.count) {
    missing = true;
    return nullptr;
  }
  if (table.indices) {  // object form: indices between the named ones have no text
    const std::uint32_t* begin = table.indices.get();
    const std::uint32_t* end = begin + table.stored;
    // With indices 3 and 10, a search for 5 stops at 10, doesn't match and returns null without
    // counting as missing.
    const std::uint32_t* found = std::lower_bound(begin, end, index);
    missing = false;
    if (found == end || *found != index) return nullptr;
    const TextEntry& entry = table.entries[static_cast<std::size_t>(found - begin)];
    const std::int8_t state = entry.state.load(std::memory_order_acquire);
    missing = state == -1;
    return EntryText(entry, state);
  }
  TextEntry& entry = table.entries[index];
  std::int8_t state = entry.state.load(std::memory_order_acquire);
  if (state == 0) {
    // Decoding runs without the lock, so two threads may both decode an element. The second look
    // at the state under the lock lets the first result stand, because its characters may already
    // have been handed out.
    DecodedText decoded = DecodeTextElement(table.array->at(index));
    if (decoded.hr < 0)
      DebugPrint("Error: '%S.bin': %s: %u: Decode error. (0x%08x)", TableFolder(), table.name, index, decoded.hr);
    const std::lock_guard<std::mutex> guard(table.lock);
    state = entry.state.load(std::memory_order_acquire);
    if (state == 0) {
      entry.text = std::move(decoded.text);
      state = EntryState(decoded.hr);
      entry.state.store(state, std::memory_order_release);
    }
  }
  missing = state == 0 || state == -1;
  return EntryText(entry, state);
}

}  // namespace

// Trims spaces and tabs, then takes an optional minus and digits: "-5 " gives -5, while "-", "+5"
// and "1 2" give nothing.
std::optional<std::int32_t> ParseIndexKey(const std::string& text, bool& blank) {
  std::size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  blank = first == last;
  if (blank) return std::nullopt;
  const bool negative = text[first] == '-';
  if (negative) ++first;
  if (first == last) return std::nullopt;
  std::int64_t magnitude = 0;
  for (std::size_t i = first; i < last; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, so the value stays within 32 bits: after 214748364 a last digit
    // up to 7 is accepted, or 8 behind a minus, and 2147483648 without one is refused.
    if (!(magnitude < 214748364 || (magnitude == 214748364 && digit <= (negative ? 8 : 7)))) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string WriteValueText(const json& value) {
  std::ostringstream out;
  WriteValue(out, value);
  return out.str();
}

DecodedText DecodeTextValue(const json& value) {
  try {
    if (value.is_string()) return {TRANS_CODE::Utf8ToWstringOrThrow(value.get_ref<const std::string&>()), 0};
    if (value.is_null()) return {std::u16string(), 1};
    return {TRANS_CODE::Utf8ToWstringOrThrow(WriteValueText(value)), 0};
  } catch (...) {
    return {std::u16string(), CaughtHResult()};
  }
}

// An array stands for its first item: ["Yes","note"] gives Yes, and an empty one is a decode
// error. Object-form tables call DecodeTextValue directly, so there the same value gives the text
// [Yes,note].
DecodedText DecodeTextElement(const json& element) {
  if (!element.is_array()) return DecodeTextValue(element);
  if (element.empty()) return {std::u16string(), E_BOUNDS};
  return DecodeTextValue(element.front());
}

// An exception marks the table absent, so later look-ups go to the built-in list without another
// attempt.
void DecodeTextTable(TextTable& table) {
  try {
    DecodeTextTableOrThrow(table);
  } catch (...) {
    MarkAbsent(table);
  }
}

// An exception leaves the element's state at 0, so the next look-up tries it again.
const WCHAR* GetLocalizedText(TextTable& table, std::uint32_t index, bool& missing) {
  try {
    return GetLocalizedTextOrThrow(table, index, missing);
  } catch (...) {
    missing = true;
    return nullptr;
  }
}

const WCHAR* text_table_get(const TextTableRef& ref, std::uint32_t index) {
  TextTable& table = *ref.table;
  if (table.state.load(std::memory_order_acquire) == 0) DecodeTextTable(table);
  if (table.state.load(std::memory_order_acquire) == 1) {
    bool missing = false;
    if (const WCHAR* text = GetLocalizedText(table, index, missing)) return text;
  }
  if (index >= ref.builtin.count) return nullptr;
  return ref.builtin.texts[index];
}

const WCHAR* GetLocalizedTextAt(const TextTableRef& ref, std::uint32_t index) {
  const WCHAR* const text = text_table_get(ref, index);
  return text ? text : u"";
}

namespace {

// Texts whose pattern did not fit, each logged once.
std::mutex unfit_lock;
// Never destroyed, so a look-up during program exit still finds the set. Callers hold unfit_lock.
std::set<std::pair<const TextTable*, std::uint32_t>>& UnfitTexts() {
  static auto* const texts = new std::set<std::pair<const TextTable*, std::uint32_t>>;
  return *texts;
}

}  // namespace

const WCHAR* GetLocalizedFormatAt(const TextTableRef& ref, std::uint32_t index, std::string_view arguments) {
  const WCHAR* const text = GetLocalizedTextAt(ref, index);
  const WCHAR* const builtin =
      index < ref.builtin.count && ref.builtin.texts[index] ? ref.builtin.texts[index] : u"";
  // A fallback returns the built-in list's own pointer, so comparing addresses is enough to
  // recognise it.
  if (text == builtin) return text;
  const std::string reads = platform::FormatArgumentKinds(text);
  // A pattern may read fewer arguments than are passed, since printf ignores the rest; one that
  // reads more, or another kind, would fetch values that aren't there.
  if (reads.size() <= arguments.size() && arguments.substr(0, reads.size()) == reads) return text;
  bool first = false;
  {
    const std::lock_guard<std::mutex> hold(unfit_lock);
    first = UnfitTexts().insert({ref.table, index}).second;
  }
  if (first) LogPrintfW(u"Text %u of \"%S\" does not fit its arguments: \"%s\"", index, ref.table->name, text);
  return builtin;
}
