// The keyed text table ("keyboard"): texts by 32-bit key, each decoded on first request and
// cached, and the built-in pairs behind it.
#include <map>

#include <nlohmann/json.hpp>

#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"

namespace {

using json = nlohmann::json;

const char16_t* Folder() { return get_localize_info().folder.c_str(); }

void MarkAbsent(KeyedTextTable& table) {
  const std::lock_guard<std::mutex> guard(table.lock);
  if (table.state.load(std::memory_order_acquire) == 0) table.state.store(-1, std::memory_order_release);
}

void DecodeKeyedTableOrThrow(KeyedTextTable& table) {
  const json* document = GetUIDocument();
  const auto member = document ? document->find(table.name) : json::const_iterator{};
  if (document == nullptr || member == document->end() || !member->is_object()) return MarkAbsent(table);
  std::unordered_map<std::int32_t, KeyedTextTable::Member> keys;
  for (auto it = member->begin(); it != member->end(); ++it) {
    bool blank = false;
    const std::optional<std::int32_t> key = ParseIndexKey(it.key(), blank);
    if (!key) {
      if (!blank) DebugPrint("Error: '%S.bin': %s: %s: Unknown key.", Folder(), table.name, it.key().c_str());
      continue;
    }
    const auto [found, inserted] = keys.try_emplace(*key, KeyedTextTable::Member{it.key(), &*it});
    if (!inserted)
      DebugPrint("Error: '%S.bin': %s: %s: Key is duplicated. (before:%s)", Folder(), table.name, it.key().c_str(),
                 found->second.name.c_str());
  }
  const std::lock_guard<std::mutex> guard(table.lock);
  if (table.state.load(std::memory_order_acquire) != 0) return;
  table.keys = std::move(keys);
  table.state.store(1, std::memory_order_release);
}

KeyedTextTable::Cached DecodeKey(KeyedTextTable& table, std::int32_t key) {
  const KeyedTextTable::Member* member = nullptr;
  {
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.keys.find(key);
    if (found != table.keys.end()) member = &found->second;
  }
  if (member == nullptr) return {std::u16string(), 2};
  DecodedText decoded = DecodeTextElement(*member->value);
  if (decoded.hr < 0) {
    DebugPrint("Error: '%S.bin': %s: %s: Decode error. (0x%08x)", Folder(), table.name,
               member->name.empty() ? "???" : member->name.c_str(), decoded.hr);
    return {std::u16string(), -1};
  }
  return {std::move(decoded.text), static_cast<std::int8_t>(decoded.hr == 1 ? 2 : 1)};
}

}  // namespace

void DecodeKeyedTable(KeyedTextTable& table) {
  try {
    DecodeKeyedTableOrThrow(table);
  } catch (...) {
    MarkAbsent(table);
  }
}

const WCHAR* GetKeyedText(KeyedTextTable& table, std::int32_t key, bool& missing) {
  // Only a decoded table may answer: an answer cached before decoding would stay wrong.
  if (table.state.load(std::memory_order_acquire) != 1) {
    missing = true;
    return nullptr;
  }
  try {
    const KeyedTextTable::Cached* cached = nullptr;
    {
      const std::lock_guard<std::mutex> guard(table.lock);
      const auto found = table.cache.find(key);
      if (found != table.cache.end()) cached = &found->second;
    }
    if (cached == nullptr) {
      KeyedTextTable::Cached decoded = DecodeKey(table, key);
      const std::lock_guard<std::mutex> guard(table.lock);
      cached = &table.cache.try_emplace(key, std::move(decoded)).first->second;
    }
    missing = cached->state <= 0;
    return cached->state == 2 ? nullptr : cached->text.c_str();
  } catch (...) {
    missing = true;
    return nullptr;
  }
}

const WCHAR* FindBuiltinKeyedText(BuiltinKeyedTexts& list, std::int32_t key, bool& missing) {
  missing = true;
  if (list.state.load(std::memory_order_acquire) == 0) {
    const std::lock_guard<std::mutex> guard(list.lock);
    if (list.state.load(std::memory_order_acquire) == 0) {
      try {
        for (std::size_t i = 0; i < list.count; ++i) list.map.try_emplace(list.pairs[i].key, list.pairs[i].text);
        list.state.store(1, std::memory_order_release);
      } catch (...) {
        list.state.store(-1, std::memory_order_release);
      }
    }
  }
  if (list.state.load(std::memory_order_acquire) != 1) return nullptr;
  const auto found = list.map.find(key);
  if (found == list.map.end()) return nullptr;
  missing = false;
  return found->second;
}
