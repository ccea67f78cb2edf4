// The battle's tables: the bytes as the data files "btConfig" and "btParam", as the text table
// "btText" and as the presentation's record tables "btActor", "btSingly" and "btEffect" of a
// scratch program folder. The configuration is loaded and every
// entry read as each type; every parameter object the document names is read as numbers and
// weighted lists; the text store is reloaded and every text the document names is looked up with
// its variants and converted for display; every presentation record is looked up by its id and
// read field by field.
#include <cstdint>
#include <filesystem>
#include <string>

#include "battle/presentation/tables/presentation_tables.h"
#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/tagged_numbers.h"
#include "data/text/bt_text.h"
#include "fuzz_support.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

#include "tlib/tagged/tagged_value.h"

namespace {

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

void ConsumeList(const tovrane::data::weighted_id_list& list) {
  for (const auto& entry : list.entries) fuzz::Consume(&entry, sizeof entry);
  fuzz::Consume(&list.sum, sizeof list.sum);
}

// Every member key's object read the ways the battle logic reads it.
void ReadParams(const std::uint8_t* data, std::size_t size) {
  tovrane::btparam_unload();
  const std::uint8_t* cursor = data;
  const tovrane::value_node root = tovrane::parse_value(cursor, data + size, false);
  const tovrane::value_object* members = root.object();
  if (!members) {
    const double real = tovrane::btparam_real(tovrane::btparam_find(1), "ratio", 0.0);
    fuzz::Consume(&real, sizeof real);
    return;
  }
  for (const auto& [key, value] : *members) {
    const tovrane::value_node& params = tovrane::btparam_find(tovrane::data::tdl_key_number(key));
    const double reals[] = {tovrane::btparam_real(params, "ratio", 0.0),
                            tovrane::btparam_real_at(params, "ratio", [] { return 2u; }, 0.0)};
    fuzz::Consume(reals, sizeof reals);
    for (std::uint32_t row = 0; row < 3; ++row) {
      ConsumeList(tovrane::btparam_deliverable(params, row, row == 1));
      const double sum = tovrane::btparam_deliverable_units(params, row).sum;
      fuzz::Consume(&sum, sizeof sum);
    }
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
    const std::int32_t category = tovrane::data::tdl_key_number(category_key);
    for (const auto& [id_key, value] : *ids) {
      const std::int32_t id = tovrane::data::tdl_key_number(id_key);
      const std::size_t variants = value.array() ? value.array()->size() : 1;
      for (std::size_t index = 0; index < variants; ++index)
        ConsumeText(tovrane::find_bt_text_variant(category, id, static_cast<std::int32_t>(index)));
    }
  }
}

template <class Record, class Read>
void ReadRecords(const Record* (*find)(std::int32_t), Read&& read) {
  tovrane::master_table<Record>().reset();
  for (const Record& record : tovrane::master_table<Record>()) {
    const Record* const found = find(record.key());
    if (found) read(*found);
  }
}

void ReadPresentationTables() {
  using namespace tovrane::Interface;
  ReadRecords<actorinf_t>(&find_actorinf, [](const actorinf_t& r) {
    const std::string texts = r.model_name() + r.start_anime();
    fuzz::Consume(texts.data(), texts.size());
    const float reals[] = {r.size(), r.width(), r.height(), r.hug(4), r.popup_scale()};
    fuzz::Consume(reals, sizeof reals);
    fuzz::Consume(static_cast<std::uint32_t>(r.shape() + r.flags() + r.flags2()));
  });
  ReadRecords<singlyinf_t>(&find_singly, [](const singlyinf_t& r) {
    const float reals[] = {r.height(), r.scale(), r.height_rate(), r.scale_rate(), r.extent2()};
    fuzz::Consume(reals, sizeof reals);
    fuzz::Consume(static_cast<std::uint32_t>(r.effect() + r.sound_mode()));
  });
  ReadRecords<effectinf_t>(&find_effect, [](const effectinf_t& r) {
    const double reals[] = {r.value1(), r.value2(), r.delay(), r.time1(), r.time2(), r.time3()};
    fuzz::Consume(reals, sizeof reals);
    fuzz::Consume(static_cast<std::uint32_t>(r.effect() + r.flags0() + r.flags1() + r.flags2()));
  });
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
  fuzz::WriteScratchFile("program/data/btParam.dat", data, size);
  ReadConfig();
  ReadParams(data, size);
  ReadTexts(data, size);
  fuzz::WriteScratchFile("program/data/btActor.dat", data, size);
  fuzz::WriteScratchFile("program/data/btSingly.dat", data, size);
  fuzz::WriteScratchFile("program/data/btEffect.dat", data, size);
  ReadPresentationTables();
  return 0;
}
