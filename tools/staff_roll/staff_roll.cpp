// Build step: writes the staff roll's data file from one readable description.
// Usage: staff_roll <staffroll.json> <output folder>
//   {"file": "staffroll",
//    "records": [{"start": 0}, {"duration": 30000},
//                {"line": "Harbour Lights", "size": 0, "align": "C"}, {"space": 40},
//                {"picture": "staff\\harbour_small", "place": "centre"},
//                {"fixed": "title\\logo", "place": "centre", "fade_in": 1000},
//                {"fixed_end": "title\\logo", "fade_out": 1000}, {"last_space": 720}]}
// One record per entry, in order: "start" and "duration" (milliseconds), "line" (a text line in
// size 0 to 4, aligned "C", "L" or "R"; size 3 and "C" when left out), "picture" (scrolling) and
// "fixed" (fading in place, "fade_in" milliseconds) placed "centre", "left" or "right", "fixed_end"
// (ends the fixed picture of that name after "fade_out" milliseconds), "space" and "last_space"
// (unscaled pixels; the last one closes the roll). Texts are printable ASCII; anything else, and
// unknown fields, are refused. The file is written as <output folder>/<file>.dat.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_build_step.h"
#include "staff_roll/staff_roll_writer.h"

namespace {

using nlohmann::json;
namespace srw = staff_roll_writer;

using json_build_step::Refuse;

// Printable ASCII only: the game reads the texts in the language's code page.
std::string Text(const json& value, const std::string& where) {
  const std::string text = value.get<std::string>();
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      Refuse(where + ": \"" + text + "\" holds a character other than printable ASCII");
  if (text.size() > srw::kTextSize) Refuse(where + ": \"" + text + "\" is longer than 256 bytes");
  return text;
}

std::int32_t Place(const json& record, const std::map<std::string, std::int32_t>& types, const std::string& where) {
  const std::string place = record.value("place", std::string("centre"));
  const auto found = types.find(place);
  if (found == types.end()) Refuse(where + ": place \"" + place + "\" is not centre, left or right");
  return found->second;
}

srw::Record ReadRecord(const json& record, const std::string& where) {
  if (!record.is_object()) Refuse(where + ": a record must be an object");
  static const std::set<std::string> kinds = {"start", "duration",  "line",  "picture",
                                              "fixed", "fixed_end", "space", "last_space"};
  static const std::set<std::string> details = {"size", "align", "place", "fade_in", "fade_out", "comment"};
  std::string kind;
  for (const auto& [key, value] : record.items()) {
    if (kinds.contains(key)) {
      if (!kind.empty()) Refuse(where + ": both \"" + kind + "\" and \"" + key + "\"");
      kind = key;
    } else if (!details.contains(key)) {
      Refuse(where + ": unknown field \"" + key + "\"");
    }
  }
  if (kind.empty())
    Refuse(where + ": a record needs one of start, duration, line, picture, fixed, fixed_end, space, last_space");
  const json& value = record.at(kind);
  srw::Record r;
  if (kind == "start" || kind == "duration" || kind == "space" || kind == "last_space") {
    r.type = kind == "start"      ? srw::kStart
             : kind == "duration" ? srw::kDuration
             : kind == "space"    ? srw::kSpace
                                  : srw::kLastSpace;
    r.value = value.get<std::int32_t>();
  } else if (kind == "line") {
    const std::int32_t size = record.value("size", 3);
    if (size < 0 || size > 4) Refuse(where + ": size must be 0 to 4");
    const std::string align = record.value("align", std::string("C"));
    if (align != "C" && align != "L" && align != "R") Refuse(where + ": align must be C, L or R");
    r.type = srw::kFirstLine + size;
    r.align = align[0];
    r.text = Text(value, where);
  } else if (kind == "picture") {
    r.type = Place(record,
                   {{"centre", srw::kScrollingCentre}, {"left", srw::kScrollingLeft}, {"right", srw::kScrollingRight}},
                   where);
    r.text = Text(value, where);
  } else if (kind == "fixed") {
    r.type =
        Place(record, {{"centre", srw::kFixedCentre}, {"left", srw::kFixedLeft}, {"right", srw::kFixedRight}}, where);
    r.value = record.value("fade_in", 0);
    r.text = Text(value, where);
  } else {
    r.type = srw::kFixedEnd;
    r.value = record.value("fade_out", 0);
    r.text = Text(value, where);
  }
  return r;
}

void WriteAll(const json& description, const std::filesystem::path& folder) {
  std::vector<srw::Record> records;
  const json& entries = description.at("records");
  for (std::size_t i = 0; i < entries.size(); ++i)
    records.push_back(ReadRecord(entries[i], "record " + std::to_string(i)));
  if (records.empty() || records.back().type != srw::kLastSpace) Refuse("the last record must be a last_space");
  json_build_step::WriteDataFile(folder, description.at("file").get<std::string>(), srw::WriteRecords(records));
}

}  // namespace

int main(int argc, char** argv) { return json_build_step::Run(argc, argv, "staff_roll", "staffroll.json", WriteAll); }
