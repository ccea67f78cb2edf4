// The battle's tagged-value tables: the bytes as the data file "btConfig" and as the text table
// "btText" of a scratch program folder. The configuration is loaded and every entry read as
// each type; the text store is reloaded and every text the document names is looked up with its
// variants and converted for display.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/config/bt_config.h"
#include "data/text/bt_text.h"
#include "fuzz_support.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

#include "tlib/tagged/tagged_value.h"

namespace {

// The text store's reading of a key: white space, a sign, decimal digits; clamped to 32 bits.
std::int32_t KeyNumber(const char* p) {
  if (!p) return 0;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min<std::int64_t>(value * 10 + (*p - '0'), std::int64_t{1} << 31);
  value = negative ? -value : std::min<std::int64_t>(value, INT32_MAX);
  return static_cast<std::int32_t>(value);
}

void ConsumeText(const tovrane::bt_text_entry_t* entry) {
  if (!entry) return;
  const auto& narrow = tovrane::bt_text_narrow(entry);
  fuzz::Consume(narrow.c_str(), static_cast<std::size_t>(narrow.length()));
  const auto& wide = tovrane::bt_text_wide(entry);
  fuzz::Consume(wide.c_str(), static_cast<std::size_t>(wide.length()) * sizeof(WCHAR));
}

void ReadConfig() {
  tovrane::btconfig_unload();
  tovrane::btconfig_load();
  for (std::int32_t id = 0;; ++id) {
    const tovrane::btconfig_entry* entry = tovrane::btconfig_find(id);
    if (!entry) break;
    fuzz::Consume(static_cast<std::uint32_t>(tovrane::btconfig_as_int(*entry, -1)));
    const double real = tovrane::btconfig_as_double(*entry, -1.0);
    fuzz::Consume(&real, sizeof real);
  }
}

// The text store reloads its tables on the first lookup after being invalidated.
void ReadTexts(const std::uint8_t* data, std::size_t size) {
  tovrane::invalidate_bt_text();
  const std::uint8_t* cursor = data;
  const tovrane::value_node root = tovrane::parse_value(cursor, data + size, false);
  const tovrane::value_object* categories = root.object();
  if (!categories) {
    ConsumeText(tovrane::find_bt_text(0, 0));
    return;
  }
  for (const auto& [category_key, texts] : *categories) {
    const tovrane::value_object* ids = texts.object();
    if (!ids) continue;
    const std::int32_t category = KeyNumber(category_key.c_str());
    for (const auto& [id_key, value] : *ids) {
      const std::int32_t id = KeyNumber(id_key.c_str());
      const std::size_t variants = value.array() ? value.array()->size() : 1;
      for (std::size_t index = 0; index < variants; ++index)
        ConsumeText(tovrane::find_bt_text_variant(category, id, static_cast<std::int32_t>(index)));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  const std::filesystem::path program = fuzz::ScratchFolder() / "program";
  std::filesystem::create_directories(program / "data");
  // The first text table is the input; the others are there, empty, as a damaged install has them.
  for (const WCHAR* table : tovrane::bt_text_tables) {
    const std::string name(table, table + std::char_traits<WCHAR>::length(table));
    fuzz::WriteScratchFile("program/data/" + name + ".dat", nullptr, 0);
  }
  tovrane::files::test::SetProgramFolder(fuzz::Wide(program) + u"/");
  tovrane::files::test::SetLanguageFolder(u"lang_ja-JP");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteScratchFile("program/data/btConfig.dat", data, size);
  fuzz::WriteScratchFile("program/data/btText.dat", data, size);
  ReadConfig();
  ReadTexts(data, size);
  return 0;
}
