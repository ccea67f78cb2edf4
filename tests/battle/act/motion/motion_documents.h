// "btMotion" documents for the motion tests, written with the tagged-value writer: an object of
// actions by decimal id, each an object of variants, each an array of an optional option
// number, an optional animation name and entries [code word, arguments...].
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion/motion.h"
#include "support/tagged_document.h"

namespace motion_documents {

namespace act = tovrane::battle::act;

// One argument of an entry.
using arg_writer = std::function<void(test_support::TaggedDocument&)>;
inline arg_writer Real(double value) {
  return [value](test_support::TaggedDocument& doc) { doc.Double(value); };
}
inline arg_writer Int(std::int64_t value) {
  return [value](test_support::TaggedDocument& doc) { doc.Signed(value); };
}
inline arg_writer Text(std::string value) {
  return [value](test_support::TaggedDocument& doc) { doc.String(value); };
}
inline arg_writer Flag(bool value) {
  return [value](test_support::TaggedDocument& doc) { doc.Bool(value); };
}

struct entry_t {
  std::uint32_t code = 0;
  std::vector<arg_writer> args;
};

struct variant_t {
  std::string key;
  std::vector<entry_t> entries;
  std::string name;  // written when not empty
  bool with_options = false;
  std::int64_t options = 0;
};

struct action_doc_t {
  std::string key;
  std::vector<variant_t> variants;
};

inline std::string MotionBytes(const std::vector<action_doc_t>& actions) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  for (const action_doc_t& action : actions) {
    doc.Key(action.key).OpenObject();
    for (const variant_t& variant : action.variants) {
      doc.Key(variant.key).OpenArray();
      if (variant.with_options) doc.Signed(variant.options);
      if (!variant.name.empty()) doc.String(variant.name);
      for (const entry_t& entry : variant.entries) {
        doc.OpenArray().Unsigned(entry.code);
        for (const arg_writer& arg : entry.args) arg(doc);
        doc.Close();
      }
      doc.Close();
    }
    doc.Close();
  }
  return doc.Bytes();
}

inline act::motion_map_t Read(const std::string& bytes) {
  return act::read_motions(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The motion (1, 0) made of `entries`.
inline act::motion_t OneMotion(const std::vector<entry_t>& entries) {
  act::motion_map_t motions = Read(MotionBytes({{"1", {{"0", entries, ""}}}}));
  const auto found = motions.find({1, 0});
  return found != motions.end() ? std::move(found->second) : act::motion_t{};
}

// The number of parts in a list.
inline std::size_t PartCount(const act::part_list_t& list) {
  std::size_t count = 0;
  for (const auto& [mark, times] : list)
    for (const auto& [time, parts] : times) count += parts.size();
  return count;
}

// The first part of a list, as `Part` (null when there is none or another class).
template <class Part>
std::shared_ptr<Part> FirstPartOf(const act::part_list_t& list) {
  for (const auto& [mark, times] : list)
    for (const auto& [time, parts] : times)
      if (!parts.empty()) return std::dynamic_pointer_cast<Part>(parts.front());
  return nullptr;
}
// The first part of the main list.
template <class Part>
std::shared_ptr<Part> FirstPart(const act::motion_t& motion) {
  return FirstPartOf<Part>(motion.parts);
}

}  // namespace motion_documents
