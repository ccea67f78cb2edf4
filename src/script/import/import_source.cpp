// The import sources and the games their folders belong to.
#include "script/import/import_source.h"

#include <algorithm>
#include <array>

#include "data/import/import_save_folder.h"
#include "platform/kernel/wide_regex.h"
#include "script/import/import_buffer.h"
#include "script/save/slot_files.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {
namespace {

struct game_pattern_t {
  const char16_t* pattern;
  std::uint16_t flag;
};
// Blanks and one underscore may come before the game's word; the number is the part after its
// underscore. ECMAScript's \d is [0-9]; the regular expressions' own \d would take any digit.
constexpr std::array<game_pattern_t, 6> kGamePatterns{{
    {u"^\\s*_?quarnest_([0-9]+)", 1},
    {u"^\\s*_?belthor_([0-9]+)", 2},
    {u"^\\s*_?drumwick_([0-9]+)", 8},
    {u"^\\s*_?felsparow_([0-9]+)", 16},
    {u"^\\s*_?glimcrow_([0-9]+)", 32},
    {u"^\\s*_?zerin_([0-9]+)", 64},
}};

const std::array<platform::WideRegex, kGamePatterns.size()>& CompiledPatterns() {
  static const auto compiled = [] {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<platform::WideRegex, kGamePatterns.size()>{platform::WideRegex(kGamePatterns[I].pattern)...};
    }(std::make_index_sequence<kGamePatterns.size()>());
  }();
  return compiled;
}

// The decimal number that ends a match, kept to its low 16 bits.
std::uint16_t TrailingNumber(const std::u16string_view match) {
  std::size_t begin = match.size();
  while (begin > 0 && match[begin - 1] >= u'0' && match[begin - 1] <= u'9') --begin;
  std::uint16_t number = 0;
  for (std::size_t i = begin; i < match.size(); ++i) {
    number = static_cast<std::uint16_t>(number * 10u + static_cast<unsigned>(match[i] - u'0'));
  }
  return number;
}

}  // namespace

import_state_t& import_state() {
  static import_state_t state;
  return state;
}

import_game_t identify_import_folder(const std::u16string_view folder) {
  const auto& compiled = CompiledPatterns();
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    try {
      const std::vector<platform::WideRegex::Match> matches = compiled[i].FindAll(folder);
      if (matches.empty()) continue;
      // The pattern is anchored, so its one match starts the folder name and ends in the number.
      return {kGamePatterns[i].flag, TrailingNumber(folder.substr(matches.front().offset, matches.front().length))};
    } catch (const std::runtime_error&) {
      continue;  // a name too long for the matcher names no game
    }
  }
  return {};
}

import_game_t identify_import_source() { return identify_import_folder(import_state().folder); }

UINT import_slot_key(const std::int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  return kLoadSlotId + static_cast<UINT>(slot);
}

void set_import_source(const std::u16string& folder, const std::u16string& title, const std::int32_t slot,
                       const std::int32_t flags) {
  import_state_t& state = import_state();
  state.folder = folder;
  state.title = title;
  if (folder.empty() || slot >= 0) {
    auto& queue = state.queue;
    const auto same = std::find_if(queue.begin(), queue.end(),
                                   [flags](const import_source_t& source) { return source.flags == flags; });
    if (same != queue.end()) {
      if (folder.empty()) {
        queue.erase(same);
      } else {
        *same = {folder, title, slot, flags};
      }
    } else if (slot >= 0) {
      queue.push_back({folder, title, slot, flags});
    }
  }
  const std::u16string saves = import_save_folder();
  SetSaveSourceFolder(saves.c_str());
}

std::u16string import_save_folder() {
  // No folder names no game: the maker folder's own "save" folder is nobody's.
  const std::u16string& folder = import_state().folder;
  return folder.empty() ? std::u16string() : data::find_import_save_folder(folder);
}

bool is_available_import() { return !import_save_folder().empty(); }

void reset_import_data() { import_state().queue.clear(); }

namespace test {
void ResetImportState() {
  import_state() = {};
  clear_import_buffer();
}
}  // namespace test

}  // namespace tovrane::script
