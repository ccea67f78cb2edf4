// The game-state tree's writer and reader over one table of rows, in the order the tree is
// written: each row's key, how its table's stored form is brought up to date, and how loaded
// bytes are installed.
#include "data/state/tree/game_state_tree.h"

#include <span>

#include "data/drop/game_mode.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tables/floor_state.h"
#include "data/state/reset/game_data_reset.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/status_store.h"
#include "data/state/tree/tree_keys.h"
#include "data/tagged_numbers.h"
#include "data/tagged_raw.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {
namespace {

using bytes_view = std::span<const std::uint8_t>;

// Saves and restores the game state by walking one list of rows, each pairing a member name with a
// function that yields a table's bytes and one that installs them. Writing collects the bytes,
// serialising only stale tables, and adds the parts that exist only at times when they are
// present. Reading first resets everything, then looks members up by name, so their order matters
// only for the output. The game mode and the global object are the exceptions: they are stored as
// plain arrays and read at once.
struct tree_row {
  // A reference, so building the rows reads no key text and does not depend on whether the keys,
  // defined in another source file, are constructed yet.
  const string_t& key;
  const std::vector<std::uint8_t>& (*stored)();  // serialised first when stale
  void (*load)(bytes_view);                       // current, not parsed
};

// A row over a holder reached through `Holder()`.
template <auto Holder>
constexpr tree_row Row(const string_t& key) {
  // Holder is a template argument, so the lambdas capture nothing and convert to plain function
  // pointers. It is called on every use, so a row reaches the holder current at that moment.
  return {key, []() -> const std::vector<std::uint8_t>& { return lazy_stored(Holder()); },
          [](const bytes_view bytes) { lazy_load_stored(Holder(), bytes); }};
}

// A row needs a function as its template argument, so each member of the table groups gets a small
// accessor here.
lazy_t<signed_store>& SignedValues() { return game_tables().signed_values; }
lazy_t<real_store>& RealValues() { return game_tables().real_values; }
lazy_t<string_store>& StringValues() { return game_tables().string_values; }
lazy_t<level_state_t>& PlayerRecord() { return game_tables().player_record; }
int_set_holder& PlayerTable() { return game_tables().player_table; }
int_set_holder& ValetActive() { return game_tables().valet_active; }
int_map_holder& CaptureAttempts() { return game_tables().capture_attempts; }
int_map_holder& ValetYouriki() { return game_tables().valet_youriki; }
int_map_holder& ValetYourikiRank() { return game_tables().valet_youriki_rank; }
belongings_holder& Belongings() { return item_tables().belongings; }
storage_holder& Storage() { return item_tables().storage; }
delivery_holder& Delivery() { return item_tables().delivery; }
int_set_holder& NotImport() { return game_tables().not_import; }
lazy_t<shortcut_row>& Shortcuts() { return game_tables().shortcuts; }
int_set_holder& DefeatedKinds() { return game_tables().defeated_kinds; }
int_map_holder& ValetBestExp() { return game_tables().valet_best_exp; }
lazy_t<latest_result_t>& LatestResult() { return game_tables().latest_result; }

// The tables, "ivalue" to "bexp", in the order they are written.
const tree_row kTables[] = {
    Row<SignedValues>(state_key::ivalue),      Row<RealValues>(state_key::fvalue),
    Row<StringValues>(state_key::svalue),      Row<PlayerRecord>(state_key::pc),
    Row<PlayerTable>(state_key::exist),        Row<valet_table_holder>(state_key::dvalet),
    Row<ValetActive>(state_key::avalet),       Row<CaptureAttempts>(state_key::cvalet),
    Row<ValetYouriki>(state_key::vyriki),      Row<ValetYourikiRank>(state_key::ryriki),
    Row<rdrp_holder_global>(state_key::rdrp),  Row<Belongings>(state_key::items),
    Row<Storage>(state_key::strage),           Row<Delivery>(state_key::delivery),
    Row<NotImport>(state_key::notimport),      Row<build_table_holder>(state_key::build),
    Row<Shortcuts>(state_key::shortcut),       Row<DefeatedKinds>(state_key::kill),
    Row<ValetBestExp>(state_key::bexp),
};
// Kept out of kTables because it is written after the optional status and dungeon members.
const tree_row kResult = Row<LatestResult>(state_key::result);

void PutKey(value_writer& root, const string_t& key) { value_writer_put_string(root, key.c_str(), key.length()); }

// An object member is a key followed directly by its value, so nothing may be written to the root
// between the two calls.
void PutBinary(value_writer& root, const string_t& key, const std::vector<std::uint8_t>& bytes) {
  PutKey(root, key);
  value_writer_put_binary(root, bytes.data(), bytes.data() + bytes.size());
}

void PutBool(value_writer& writer, const bool value) {
  value_writer_put_tag(writer, value ? tdl::type_true : tdl::type_false, 0);
}

// "inf": whether the difficulty is above 0, the mode value, the difficulty, the mode, the flag.
void WriteGameMode(value_writer& root) {
  // The element order here is fixed by the indexes ReadGameMode uses: 0 and 4 are booleans, 1 to 3
  // integers.
  const game_mode_state_t& mode = game_mode_state();
  PutKey(root, state_key::inf);
  value_writer inf = value_writer::make_child(root, tdl::type_array);
  PutBool(inf, mode.difficulty > 0);
  tdl_write_signed(inf, mode.value);
  tdl_write_signed(inf, mode.difficulty);
  tdl_write_signed(inf, mode.mode);
  PutBool(inf, mode.adjust_flag != 0);
  inf.close();
}

// Element `index` of "inf", or null when the array is shorter.
const value_node* Element(const value_array& inf, const std::size_t index) {
  return index < inf.size() ? &inf[index] : nullptr;
}

void ReadGameMode(const value_array& inf) {
  const auto as_int = [&](const std::size_t index, const std::int32_t fallback) {
    const value_node* element = Element(inf, index);
    return element ? tdl_value_to_int_or(*element, fallback) : fallback;
  };
  const auto as_bool = [&](const std::size_t index) {
    const value_node* element = Element(inf, index);
    return element ? value_to_bool_or(*element, false) : false;
  };
  // When the difficulty itself is missing, the boolean in element 0 stands in for it. An array of
  // just true and 5 gives difficulty 1, value 5, mode 0 and a false flag.
  const std::int32_t difficulty = as_int(2, as_bool(0) ? 1 : 0);
  set_game_mode(as_int(3, 0), difficulty, as_int(1, 0), as_bool(4));
}

// A missing member and one without binary data both give an empty view, which the loaders take as
// nothing stored. The view owns no memory; the rows copy from it.
bytes_view MemberBytes(const value_node& root, const string_t& key) {
  const value_node* member = root.find(key.c_str());
  if (!member) return {};
  const auto [begin, end] = tdl_read_pair(*member);
  if (!begin) return {};
  return {begin, end};
}

// A null, empty or reversed range gives a default node without calling the parser.
value_node ParseTree(const std::uint8_t* begin, const std::uint8_t* end) {
  if (!begin || end <= begin) return {};
  const std::uint8_t* cursor = begin;
  return parse_value(cursor, end, false);
}

}  // namespace

bool write_game_state(std::vector<std::uint8_t>& out) {
  value_writer root = value_writer::make_root(tdl::type_object, false);
  WriteGameMode(root);
  for (const tree_row& row : kTables) PutBinary(root, row.key, row.stored());
  // Uses the find function rather than status_store(), which would make a holder: saving must not
  // create a status that the game does not have.
  if (status_holder* const status = find_status_store()) {
    PutBinary(root, state_key::status, status_store_stored(*status));
  }
  if (floor_state_holder* const dungeon = find_battle_state()) {
    PutBinary(root, state_key::dungeon, floor_state_stored(*dungeon));
  }
  // Unlike the members around it, this one is written as a value straight into the tree, not as a
  // binary block, and is read back with object_find_array.
  if (const global_object_t* const visit = find_global_object()) {
    PutKey(root, state_key::dung2);
    write_global_object(*visit, root);
  }
  PutBinary(root, state_key::result, kResult.stored());
  const std::vector<std::uint8_t> backup = write_battle_backup();
  // An absent member reads back as an empty view, so leaving out an empty backup loses nothing.
  if (!backup.empty()) PutBinary(root, state_key::battle, backup);
  // The tree is appended only once complete, after whatever `out` already holds.
  value_writer_append_to(root, out);
  return true;
}

bool read_game_state(const std::uint8_t* begin, const std::uint8_t* end) {
  // Has to run before anything is installed: status_store_install ignores empty bytes, so a status
  // from the previous game would otherwise survive loading a tree that has none. It also runs
  // before the root is checked, so a failed read has already lost the old state.
  discard_game_data();
  const value_node root = ParseTree(begin, end);
  if (!root.is_object()) return false;
  if (const value_array* inf = object_find_array(root, state_key::inf.c_str())) ReadGameMode(*inf);
  // A row is loaded even when its member is missing; the empty bytes then give the table's
  // defaults on first access.
  for (const tree_row& row : kTables) row.load(MemberBytes(root, row.key));
  kResult.load(MemberBytes(root, state_key::result));
  status_store_install(MemberBytes(root, state_key::status));
  battle_state_load(MemberBytes(root, state_key::dungeon));
  if (const value_array* visit = object_find_array(root, state_key::dung2.c_str())) load_global_object(*visit);
  const bytes_view backup = MemberBytes(root, state_key::battle);
  // Copies the backup unparsed; with no such member this empties the buffer.
  battle_backup_buffer().assign(backup.begin(), backup.end());
  return true;
}

// Applies the same parse and root test as read_game_state, so the two agree on the same bytes.
// Nothing is kept, and a later read parses them again.
bool game_state_tree_readable(const std::uint8_t* begin, const std::uint8_t* end) {
  return ParseTree(begin, end).is_object();
}

}  // namespace tovrane::data
