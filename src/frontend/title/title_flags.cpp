// The title's names and seen flags: loading the name and balloon data, marking and finding
// names, the flag file with its scrambled body.
#include "frontend/title/title_flags.h"

#include <algorithm>

#include "frontend/title/title_bytes.h"
#include "frontend/title/title_files.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/sys/log.h"
#include "tlib/sys/random.h"

namespace tovrane::frontend {
namespace {

using title_bytes::PutU32;
using title_bytes::U32;

std::u16string FoldedName(const std::string_view name) { return platform::FoldedText(platform::Utf8ToUtf16(name)); }

bool IsPlaceholder(const std::string_view name) { return !name.empty() && name.front() == '*'; }

// The walk of SetMeFlag and FindFlag: the first place of the name among the entries that have a
// flag byte, with the line of each overlong entry passed over.
std::optional<TitleNameLists::Place> FindPlace(const std::string_view name, const char* walker) {
  const TitleFlagState& state = title_flags();
  if (state.names.empty() || name.empty() || IsPlaceholder(name)) return std::nullopt;
  const std::string text(name);
  const std::size_t limit = std::min(state.names.size(), state.flags.size());
  return state.names.find(name, limit, [&](const std::string& entry) {
    LogPrintfA("Title: %s error: item(\"%s\") fname(\"%s\")", walker, entry.c_str(), text.c_str());
  });
}

void AppendSeen(const std::string_view name) {
  std::string& seen = title_flags().seen;
  seen.append(name);
  seen.push_back('\0');
}

// The names stored in a flag body, each up to its NUL or the body's end.
void MarkStoredNames(const std::uint8_t* body, const std::size_t size) {
  const char* at = reinterpret_cast<const char*>(body);
  const char* const end = at + size;
  while (at < end) {
    const char* const name_end = std::find(at, end, '\0');
    SetMeFlag(std::string_view(at, static_cast<std::size_t>(name_end - at)), false);
    at = name_end == end ? end : name_end + 1;
  }
}

// Every name of every entry, for marking or checking them all: false (with the caller's line) at
// an entry without a flag byte or at a ninth name, or as soon as `visit` answers false.
bool WalkEveryName(const char* caller,
                   const std::function<bool(std::size_t entry, std::size_t piece, std::string_view name)>& visit) {
  const TitleFlagState& state = title_flags();
  if (state.names.empty()) return false;
  for (std::size_t entry = 0; entry < state.names.size(); ++entry) {
    if (entry >= state.flags.size()) {
      LogPrintfA("Title: %s error: %d < %d", caller, static_cast<int>(state.flags.size()), static_cast<int>(entry));
      return false;
    }
    const std::vector<std::string_view> pieces = split_title_names(state.names[entry]);
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      if (piece == kTitleNamesPerEntry) {
        LogPrintfA("Title: %s error: item(\"%s\") %d", caller, state.names[entry].c_str(), 0);
        return false;
      }
      if (!visit(entry, piece, pieces[piece])) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string_view> split_title_names(std::string_view entry) {
  entry = entry.substr(0, std::min(entry.size(), kTitleNameTextLimit));
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at < entry.size()) {
    const std::size_t end = std::min(entry.find('+', at), entry.size());
    if (end > at) pieces.push_back(entry.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

void TitleNameLists::assign(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  first_place_.clear();
  overlong_.clear();
  for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
    const std::vector<std::string_view> pieces = split_title_names(entries_[entry]);
    for (std::size_t piece = 0; piece < std::min(pieces.size(), kTitleNamesPerEntry); ++piece)
      first_place_.try_emplace(FoldedName(pieces[piece]), Place{entry, static_cast<std::uint32_t>(piece)});
    if (pieces.size() > kTitleNamesPerEntry) overlong_.push_back(entry);
  }
}

std::optional<TitleNameLists::Place> TitleNameLists::find(
    const std::string_view name, const std::size_t limit,
    const std::function<void(const std::string& entry)>& passed_overlong) const {
  const auto found = first_place_.find(FoldedName(name));
  std::optional<Place> place;
  if (found != first_place_.end() && found->second.entry < limit) place = found->second;
  // The lines are only written while the log is on; without it the walk is skipped.
  if (passed_overlong && GetLogSwitch()) {
    const std::size_t end = place ? place->entry : limit;
    for (const std::size_t entry : overlong_) {
      if (entry >= end) break;
      passed_overlong(entries_[entry]);
    }
  }
  return place;
}

TitleFlagState& title_flags() {
  static TitleFlagState state;
  return state;
}

bool load_title_names(const std::u16string& path) {
  const TitleFile file = load_title_file(path);
  if (!file.block || file.size < kTitleNameRecordSize) return false;
  std::vector<std::string> entries(file.size / kTitleNameRecordSize);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = title_bytes::Text(file.block.get() + i * kTitleNameRecordSize, kTitleNameTextLimit);
  title_flags().names.assign(std::move(entries));
  return true;
}

bool load_title_balloons(const std::u16string& path) {
  if (!title_file_exists(path)) return true;
  const TitleFile file = load_title_file(path);
  if (!file.block || file.size < kTitleNameRecordSize) return false;
  std::vector<std::u16string> balloons(file.size / kTitleNameRecordSize);
  for (std::size_t i = 0; i < balloons.size(); ++i)
    balloons[i] = title_bytes::WideText(file.block.get() + i * kTitleNameRecordSize, kTitleBalloonTextLimit);
  title_flags().balloons = std::move(balloons);
  return true;
}

bool load_title_scramble_code(const std::u16string& path) {
  const TitleFile file = load_title_file(path);
  if (!file.block || file.size < 4) return false;
  title_flags().scramble_code = U32(file.block.get());
  return true;
}

bool SetMeFlag(std::string_view name, const bool save) {
  name = name.substr(0, name.find('\0'));
  const std::optional<TitleNameLists::Place> place = FindPlace(name, "SetMeFlag");
  if (!place) return false;
  std::uint8_t& flag = title_flags().flags[place->entry];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << place->piece);
  if (flag & bit) return true;
  flag |= bit;
  AppendSeen(name);
  if (save) save_title_flags();
  return true;
}

bool FindFlag(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  const std::optional<TitleNameLists::Place> place = FindPlace(name, "FindFlag");
  return place && (title_flags().flags[place->entry] & (1u << place->piece)) != 0;
}

bool SetFullCompFlag(const bool save) {
  TitleFlagState& state = title_flags();
  const bool walked = WalkEveryName("SetFullCompFlag", [&](const std::size_t entry, const std::size_t piece,
                                                           const std::string_view name) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << piece);
    if (!IsPlaceholder(name) && !(state.flags[entry] & bit)) {
      state.flags[entry] |= bit;
      AppendSeen(name);
    }
    return true;
  });
  if (walked && save) save_title_flags();
  return walked;
}

bool CheckFullCompFlag() {
  const TitleFlagState& state = title_flags();
  return WalkEveryName("CheckFullCompFlag", [&](const std::size_t entry, const std::size_t piece,
                                                const std::string_view name) {
    return IsPlaceholder(name) || (state.flags[entry] & (1u << piece)) != 0;
  });
}

bool title_scramble(TitleScramble& state, const std::size_t length, std::uint8_t* const words, const std::uint32_t code) {
  if (!words) return false;
  if (state.mode == 1 || state.mode == 2) {
    std::uint32_t key = state.seed;
    for (std::size_t i = 0; i < length / 4; ++i) {
      if (i % 256 == 0) key = state.mode == 2 ? ~key : (key == 0 ? 1u : 0u);
      key += code;
      PutU32(words + 4 * i, U32(words + 4 * i) ^ key);
    }
  } else if (state.mode != 0) {
    return false;
  }
  state.mode = 0;
  return true;
}

bool save_title_flags() {
  const TitleFlagState& state = title_flags();
  if (state.seen.empty() || state.scramble_code == 0) return false;
  std::vector<std::uint8_t> bytes(kTitleFlagHeaderSize + state.seen.size());
  TitleScramble scramble{2, xorshift128_next()};
  PutU32(bytes.data(), scramble.mode);
  PutU32(bytes.data() + 4, scramble.seed);
  std::copy(state.seen.begin(), state.seen.end(), bytes.begin() + kTitleFlagHeaderSize);
  title_scramble(scramble, state.seen.size(), bytes.data() + kTitleFlagHeaderSize, state.scramble_code);
  return SaveFile(state.flag_file.c_str(), StandardWriter{bytes.data(), static_cast<DWORD>(bytes.size())}, true) != 0;
}

bool load_title_flags(const std::int32_t number) {
  TitleFlagState& state = title_flags();
  state.flag_file = platform::ToU16(CreateUserFileName(UserFileNames, 1, number));
  state.seen.clear();
  if (state.names.empty() || state.scramble_code == 0) {
    state.flags.clear();
    LogPrintfA("Title: LoadFlag error.");
    return false;
  }
  state.flags.assign(state.names.size(), 0);
  const TitleFile file = title_file_exists(state.flag_file) ? load_title_file(state.flag_file) : TitleFile{};
  if (!file.block || file.size < kTitleFlagFileMinimum) return true;
  std::uint8_t* const body = file.block.get() + kTitleFlagHeaderSize;
  const std::size_t body_size = file.size - kTitleFlagHeaderSize;
  TitleScramble scramble{U32(file.block.get()), U32(file.block.get() + 4)};
  if (!title_scramble(scramble, body_size, body, state.scramble_code)) {
    LogPrintfA("Title: LoadFlag error.");
    return false;
  }
  MarkStoredNames(body, body_size);
  save_title_flags();
  return true;
}

std::uint8_t title_flag_byte(const std::int32_t entry) {
  const std::vector<std::uint8_t>& flags = title_flags().flags;
  return entry >= 0 && static_cast<std::size_t>(entry) < flags.size() ? flags[static_cast<std::size_t>(entry)] : 0;
}

void set_title_flag_byte(const std::int32_t entry, const std::uint8_t value) {
  std::vector<std::uint8_t>& flags = title_flags().flags;
  if (entry < 0 || static_cast<std::size_t>(entry) >= flags.size()) return;
  flags[static_cast<std::size_t>(entry)] = value;
  save_title_flags();
}

}  // namespace tovrane::frontend
