// The title's names and seen flags, kept for the whole run: the gallery's name lists (each up to
// eight names joined by "+"), the balloon texts, one flag byte per name list (bit k: its k-th
// name was seen), the names seen since the flags were loaded, and the flag file that stores those
// names, scrambled with a code the scripts load. The story marks a name whenever it shows a
// picture or model of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrane::frontend {

// Name and balloon data: 64-byte records, a name of at most 63 bytes, a balloon of at most 31
// UTF-16 units, each up to its first NUL.
inline constexpr std::size_t kTitleNameRecordSize = 64;
inline constexpr std::size_t kTitleNameTextLimit = 63;
inline constexpr std::size_t kTitleBalloonTextLimit = 31;
inline constexpr std::size_t kTitleNamesPerEntry = 8;
// The flag file: mode and seed, then the body; files shorter than this hold no name.
inline constexpr std::size_t kTitleFlagHeaderSize = 8;
inline constexpr std::size_t kTitleFlagFileMinimum = 10;

// The names of one entry: its first 63 bytes split at "+", runs of "+" counting as one, empty
// pieces skipped. All pieces, so a caller sees a ninth.
std::vector<std::string_view> split_title_names(std::string_view entry);

// The name lists with a look-up of each name's first place, so that marking a name costs no walk
// over every list. Two names are the same under Unicode case folding.
class TitleNameLists {
 public:
  struct Place {
    std::size_t entry;
    std::uint32_t piece;
  };

  void assign(std::vector<std::string> entries);
  const std::vector<std::string>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::string& operator[](std::size_t entry) const { return entries_[entry]; }

  // The first entry below `limit` holding the name among its first eight pieces, and the first
  // such piece. `passed_overlong` is called, in order, with each entry that the walk from the
  // first entry passes over at its ninth piece: those before the place, or before `limit` when
  // the name is not found.
  std::optional<Place> find(std::string_view name, std::size_t limit,
                            const std::function<void(const std::string& entry)>& passed_overlong) const;

 private:
  std::vector<std::string> entries_;
  std::unordered_map<std::u16string, Place> first_place_;  // by folded name
  std::vector<std::size_t> overlong_;                        // entries with a ninth piece, ascending
};

struct TitleFlagState {
  TitleNameLists names;
  std::vector<std::u16string> balloons;
  std::vector<std::uint8_t> flags;  // one per name list once the flags were loaded
  std::string seen;                 // names, each ended by NUL, in the order first marked
  std::u16string flag_file;
  std::uint32_t scramble_code = 0;  // 0: the flags can be neither loaded nor saved
};

// The one state of the program (tests put it back by assigning a fresh one).
TitleFlagState& title_flags();

// The name data: false (nothing changed) when unreadable or shorter than one record.
bool load_title_names(const std::u16string& path);
// The balloon data: true without change when there is no such file.
bool load_title_balloons(const std::u16string& path);
// The scramble code: the first four bytes of the file; false (unchanged) when it holds fewer.
bool load_title_scramble_code(const std::u16string& path);

// Marks the name (UTF-8) seen: true when an entry holds it. A newly set bit appends the name to
// `seen` and, with `save`, writes the flag file.
bool SetMeFlag(std::string_view name, bool save);
// Whether the name's first place has its bit set.
bool FindFlag(std::string_view name);
// Marks every name that is no placeholder ("*..."); false, after logging, at an entry without
// a flag byte or with a ninth name (bits set before stay, unsaved).
bool SetFullCompFlag(bool save);
// Whether every name that is no placeholder is marked; false for no names.
bool CheckFullCompFlag();

// The scrambling of the flag file's body, its own inverse: mode 0 leaves the words, modes 1 and
// 2 run a key from the seed over every whole 32-bit word (little-endian). Success sets the mode
// to 0, so a state applies once.
struct TitleScramble {
  std::uint32_t mode = 0;
  std::uint32_t seed = 0;
};
bool title_scramble(TitleScramble& state, std::size_t length, std::uint8_t* words, std::uint32_t code);

// Writes `seen` to the flag file (mode 2, a fresh seed, the scrambled body) through a
// temporary file; false for no seen name, no code or a failed write.
bool save_title_flags();
// Loads the flags from user file `number`: every flag byte rebuilt from the stored names, the
// file rewritten with the names still known.
bool load_title_flags(std::int32_t number);

// One flag byte as a script reads and writes it: 0 out of range; a write saves the flags.
std::uint8_t title_flag_byte(std::int32_t entry);
void set_title_flag_byte(std::int32_t entry, std::uint8_t value);

}  // namespace tovrane::frontend
