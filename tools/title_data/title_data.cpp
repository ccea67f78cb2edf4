// Build step: writes the title screen's data files "title_*.dat" from one readable description.
// Usage: title_data <title.json> <output folder>
//   {"scramble": {"file": "title_code", "code": 1514490446},
//    "names": {"file": "title_name", "entries": ["harbour+harbour_night", ...]},
//    "balloons": {"file": "title_balloon", "entries": ["The harbour", "*", ...]},
//    "pages": {"file": "title_page", "counts": [-1, 2]},
//    "layouts": {"title_main": [{"id": 1, "images": ["back", "", ""], ...}, ...], ...},
//    "animations": {"title_main_anim": [{"id": 2, "type": 4, ...}, ...], ...}}
// Each file is written as <output folder>/<file>.dat. Layout and animation fields left out keep
// the record's defaults (see title_writer.h); unknown fields are refused.
#include <unicode/ustring.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_build_step.h"
#include "title_data/title_writer.h"

namespace {

using nlohmann::json;

using json_build_step::Refuse;
using json_build_step::WriteDataFile;

void CheckFields(const json& record, const std::set<std::string>& known, const std::string& where) {
  if (!record.is_object()) Refuse(where + ": a record must be an object");
  for (const auto& [key, value] : record.items())
    if (!known.contains(key)) Refuse(where + ": unknown field \"" + key + "\"");
}

template <std::size_t N, typename T>
void ReadArray(const json& values, const std::string& what, std::array<T, N>& out) {
  if (!values.is_array() || values.size() != N) Refuse(what + " needs " + std::to_string(N) + " values");
  for (std::size_t i = 0; i < N; ++i) out[i] = values[i].get<T>();
}

title_writer::LayoutRecord ReadLayout(const json& record, const std::string& where) {
  CheckFields(record,
              {"id", "images", "layer", "flags", "columns", "rows", "max_cells", "arrangement", "cell_width",
               "cell_height", "step_x", "step_y", "origin_x", "origin_y", "source", "script", "label", "first_left",
               "first_right", "seen_condition", "page_condition", "comment"},
              where);
  title_writer::LayoutRecord r;
  r.id = record.at("id").get<std::int32_t>();
  if (record.contains("images")) ReadArray(record.at("images"), where + ": images", r.images);
  r.layer = record.value("layer", r.layer);
  r.flags = record.value("flags", r.flags);
  r.columns = record.value("columns", r.columns);
  r.rows = record.value("rows", r.rows);
  r.max_cells = record.value("max_cells", r.columns * r.rows);
  r.arrangement = record.value("arrangement", r.arrangement);
  r.cell_width = record.at("cell_width").get<std::int32_t>();
  r.cell_height = record.at("cell_height").get<std::int32_t>();
  r.step_x = record.value("step_x", r.step_x);
  r.step_y = record.value("step_y", r.step_y);
  r.origin_x = record.value("origin_x", r.origin_x);
  r.origin_y = record.value("origin_y", r.origin_y);
  if (record.contains("source")) {
    const json& source = record.at("source");
    if (!source.is_array() || source.size() != 3) Refuse(where + ": source needs three [x, y] pairs");
    for (std::size_t state = 0; state < 3; ++state) ReadArray(source[state], where + ": source", r.source[state]);
  }
  r.script = record.value("script", r.script);
  r.label = record.value("label", r.label);
  r.first_left = record.value("first_left", r.first_left);
  r.first_right = record.value("first_right", r.first_right);
  r.seen_condition = record.value("seen_condition", r.seen_condition);
  r.page_condition = record.value("page_condition", r.page_condition);
  return r;
}

title_writer::AnimationRecord ReadAnimation(const json& record, const std::string& where) {
  CheckFields(record, {"id", "state_mask", "delay", "duration", "time", "type", "curve", "reverse", "params", "comment"},
              where);
  title_writer::AnimationRecord r;
  r.id = record.at("id").get<std::int32_t>();
  r.state_mask = record.value("state_mask", r.state_mask);
  r.delay = record.value("delay", r.delay);
  r.duration = record.at("duration").get<float>();
  r.time = record.value("time", r.time);
  r.type = record.at("type").get<std::int32_t>();
  r.curve = record.value("curve", r.curve);
  r.reverse = record.value("reverse", false) ? 1 : 0;
  if (record.contains("params")) ReadArray(record.at("params"), where + ": params", r.params);
  return r;
}

std::u16string Utf16(const std::string& utf8) {
  std::u16string units(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, utf8.c_str(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) Refuse("\"" + utf8 + "\" is not UTF-8");
  units.resize(static_cast<std::size_t>(length));
  return units;
}

void WriteAll(const json& description, const std::filesystem::path& folder) {
  const json& scramble = description.at("scramble");
  const std::uint32_t code = scramble.at("code").get<std::uint32_t>();
  if (code == 0) Refuse("the scramble code must not be 0");
  WriteDataFile(folder, scramble.at("file").get<std::string>(), title_writer::WriteScrambleCode(code));

  const json& names = description.at("names");
  WriteDataFile(folder, names.at("file").get<std::string>(),
        title_writer::WriteNameData(names.at("entries").get<std::vector<std::string>>()));

  const json& balloons = description.at("balloons");
  std::vector<std::u16string> texts;
  for (const json& text : balloons.at("entries")) texts.push_back(Utf16(text.get<std::string>()));
  WriteDataFile(folder, balloons.at("file").get<std::string>(), title_writer::WriteBalloonData(texts));

  const json& pages = description.at("pages");
  WriteDataFile(folder, pages.at("file").get<std::string>(),
        title_writer::WritePageData(pages.at("counts").get<std::vector<std::int32_t>>()));

  for (const auto& [file, records] : description.at("layouts").items()) {
    std::vector<title_writer::LayoutRecord> layout;
    for (const json& record : records) layout.push_back(ReadLayout(record, file));
    WriteDataFile(folder, file, title_writer::WriteLayout(layout));
  }
  for (const auto& [file, records] : description.at("animations").items()) {
    std::vector<title_writer::AnimationRecord> animations;
    for (const json& record : records) animations.push_back(ReadAnimation(record, file));
    WriteDataFile(folder, file, title_writer::WriteAnimations(animations));
  }
}

}  // namespace

int main(int argc, char** argv) { return json_build_step::Run(argc, argv, "title_data", "title.json", WriteAll); }
