// Item descriptions over fixture tables: battle texts whose category-0 entries read "T<id>"
// (patterns where a text is a format), named categorised and source texts, item masters,
// passives and skill rows, and an open camp with its balloon whose entries the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "camp/describe/line_list.h"
#include "camp/panels/balloon_fixture.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/state/state_fixture.h"
#include "data/text/bt_text.h"
#include "support/fld_writer.h"
#include "support/tagged_document.h"
#include "tlib/tagged/fld_table.h"

namespace describe_test {

using test_support::FldRecord;

// Battle texts that are patterns; every other category-0 id from 100 to 399 reads "T<id>".
inline const std::vector<std::pair<std::int32_t, std::string>>& PatternTexts() {
  static const std::vector<std::pair<std::int32_t, std::string>> texts = {
      {138, "K[%s]"},     {139, "R(%s)"},     {209, "S%d"},        {210, "G%d"},         {211, "V%d;%d%s%d"},
      {212, "D%s%d;%d;%d%s%d"}, {222, "<"},  {223, "|"},          {227, "N(%s)"},       {239, "U(%s)"},
      {240, "L(%s)"},     {243, "P(%s)"},     {244, "M(%s)"},      {245, "Q(%s)"},       {246, "W(%s)"},
      {249, "I(%s)"},     {250, "J(%s)"},     {251, "X(%s)"},      {252, "Y(%s)"}};
  return texts;
}

// A passive record: grant id, kind, first to third parameter, value and rate.
inline FldRecord PassiveRecord(std::int32_t grant, std::int32_t kind, std::int32_t first, std::int32_t second = 0,
                               std::int32_t third = 0, float value = 0.0f, float rate = 0.0f) {
  return FldRecord(48).Set(0, grant).Set(12, kind).Set(16, first).Set(20, second).Set(24, third).Set(32, value).Set(36, rate);
}
// An effect row: id, effect kind, parameter word, subtype, ratio, flat amount, multiplier.
inline FldRecord EffectRow(std::int32_t id, std::int32_t kind, std::uint32_t word, std::int32_t subtype = 0,
                           float ratio = 1.0f, float flat = 0.0f, float multiplier = 1.0f) {
  return FldRecord(88).Set(0, id).Set(28, kind).Set(32, word).Set(36, subtype).Set(52, ratio).Set(56, flat).Set(60, multiplier);
}
// An item master: id, type, attribute flags or stack limit, master flags.
inline FldRecord ItemMaster(std::int32_t id, std::int32_t type, std::int32_t class_or_stack, std::uint8_t flags) {
  return FldRecord(76).Set(0, id).Set(12, type).Set(24, class_or_stack).Set<std::uint8_t>(68, flags);
}

// One placed text of an entry.
struct Placed {
  double column;
  std::int32_t row;
  std::int32_t alignment;
  std::u16string text;
  bool operator==(const Placed&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Placed& p) {
  std::string text;
  for (char16_t c : p.text) text += c < 128 ? static_cast<char>(c) : '?';
  return out << "{" << p.column << ", " << p.row << ", " << p.alignment << ", \"" << text << "\"}";
}

inline std::u16string U16(const tovrane::wstring_t& text) { return std::u16string(tovrane::camp::text_view(text)); }

class DescribeTest : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    Reset();
    WriteTexts();
  }
  void TearDown() override {
    BalloonCampTest::TearDown();
    Reset();
  }
  static void Reset() {
    data_test::GameStateTest::Forget();
    tovrane::invalidate_bt_text();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  }

  void WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = program() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void WriteTable(const std::string& name, const std::vector<FldRecord>& records, std::uint32_t size) const {
    WriteFile("data/" + name + ".dat", test_support::Fld1(size, records).Bytes());
  }
  void WriteMasters(const std::vector<FldRecord>& records) const { WriteTable("btUnit", records, 76); }
  void WritePassives(const std::vector<FldRecord>& records) const { WriteTable("btPassive", records, 48); }
  void WriteSkills(const std::vector<FldRecord>& records) const { WriteTable("btSkill", records, 88); }

  // Category 0 as described above, with variants 7 and 12 of texts 266-276 and the variants a
  // test adds; category 1 item names and the carried-item name; category 3 the source names.
  void WriteTexts(const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& variants = {},
                  const std::vector<std::pair<std::int32_t, std::string>>& overrides = {}) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (std::int32_t id = 100; id < 400; ++id) {
      std::string main = "T" + std::to_string(id);
      for (const auto& [pattern_id, pattern] : PatternTexts())
        if (pattern_id == id) main = pattern;
      for (const auto& [override_id, text] : overrides)
        if (override_id == id) main = text;
      std::vector<std::string> list;
      for (const auto& [variant_id, texts] : variants)
        if (variant_id == id) list = texts;
      if (list.empty() && id >= 266 && id <= 276) {
        list.assign(13, main);
        list[7] = "C" + std::to_string(id);
        list[12] = "H" + std::to_string(id);
      }
      if (list.empty()) {
        doc.Key(std::to_string(id)).String(main);
      } else {
        doc.Key(std::to_string(id)).OpenArray();
        for (const std::string& text : list) doc.String(text);
        doc.Close();
      }
    }
    for (const auto& [id, texts] : general_texts_) {
      doc.Key(std::to_string(id)).OpenArray();
      for (const std::string& text : texts) doc.String(text);
      doc.Close();
    }
    doc.Close();
    doc.Key("1").OpenObject();
    doc.Key(std::to_string(0x21000062)).String("Carried");
    doc.Key(std::to_string(0x24000005)).String("Poison");
    for (const auto& [id, name] : items_) {
      doc.Key(std::to_string(id)).OpenArray().String(name).String(name + " text").String(name + " reading").Close();
    }
    for (const auto& [id, texts] : names_) {
      doc.Key(std::to_string(id)).OpenArray();
      for (const std::string& text : texts) doc.String(text);
      doc.Close();
    }
    doc.Close();
    doc.Key("3").OpenObject().Key("0").String("Fire").Key("1").String("Water").Key("2").String("Wind").Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }

  // Every text of the entry in the order it was placed.
  static std::vector<Placed> PlacedTexts(const tovrane::camp::balloon_viewer_t::entry_handle& handle) {
    std::vector<Placed> placed;
    const auto entry = handle.entry.lock();
    if (!entry) return placed;
    for (const auto& part : entry->parts) {
      if (const auto* text = dynamic_cast<const tovrane::camp::balloon_viewer_t::text_part_t*>(part.get()))
        placed.push_back({text->column, text->row, text->alignment, U16(text->text)});
    }
    return placed;
  }

  std::vector<std::pair<std::int32_t, std::string>> items_;
  // Category-0 entries outside 100-399 and further category-1 entries, each with its variants.
  std::vector<std::pair<std::int32_t, std::vector<std::string>>> general_texts_;
  std::vector<std::pair<std::int32_t, std::vector<std::string>>> names_;
};

}  // namespace describe_test
