// The record menu, its two lists and their rows.
#include "camp/allies/record.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "camp/allies/valet_rows.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/draw/camp_draw.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/submenus.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/progress/build_table.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/text/bt_text.h"
#include "platform/kernel/compare_string.h"
#include "tlib/language/localize.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::camp {
namespace {

// Builds the text and order of a read-only record of units and races. Opening a list from the menu
// constructs a plug-in, which reads the race, valet and build tables once and keeps finished rows.
// Each row turns its three figures into one padded line when it is constructed, and the list
// widget later receives clones of the kept rows. The header is padded to the same column width as
// the figures, so the two must change together. A row's shade decides its colour, its line and the
// description it asks for.
constexpr std::uint32_t kRecordCaptionColour = 0xff00ffff;
constexpr std::uint32_t kAllyColour = 0xffffff00;
constexpr std::int32_t kColumnWidth = 8;
constexpr std::int32_t kLineWidth = 24;
constexpr std::int32_t kCategoryUnits = 1, kCategoryRaces = 9;
constexpr std::uint16_t kUnitKind = 0x40, kUnitSubKind = 1;
// Tested against the low byte of the game code, so a code whose low byte has just 0x04 or 0x80 set
// gives no race row, while 0x40 does.
constexpr std::uint8_t kRaceKindBits = 0x7b;
constexpr DWORD kSortFlags = 0x8020007;
constexpr std::int32_t kLevelCapEntry = 6, kDefaultLevelCap = 100;

// A negative count gives an empty text; without the clamp the cast to size_t would ask for an
// enormous string.
std::u16string spaces(const std::int32_t count) {
  return std::u16string(static_cast<std::size_t>(std::max(0, count)), u' ');
}

// `text` right-aligned in `width` units, as printf's "%*" does (a longer text stands whole).
template <class Text>
Text right_aligned(const Text& text, const std::int32_t width) {
  // Width counts the text's own units: UTF-16 units in make_line, bytes in record_header. "123" in
  // 8 gets five blanks in front; a nine-digit figure stays whole and pushes the later columns one
  // place right.
  const auto length = static_cast<std::int32_t>(text.size());
  return length >= width ? text : Text(static_cast<std::size_t>(width - length), ' ') + text;
}

// The sort text of an entry: variant 2 in Japanese, else the main text.
wstring_t sort_text(const std::int32_t category, const std::int32_t id) {
  return bt_text_wide(find_bt_text_variant(category, id, is_japanese_language() ? 2 : 0));
}

}  // namespace

// ---- Rows -------------------------------------------------------------------------------------------

std::uint32_t record_menu_t::data_t::text_colour(bool) const {
  return shade == 0 ? kDimmedRowColour : shade == 1 ? kRowColour : kAllyColour;
}

// Calls the virtual counts(), so the derived constructors run it in their bodies once their fields
// are set. Called from data_t's own constructor it would reach the pure virtual.
void record_menu_t::data_t::make_line() {
  if (shade != 0) {
    std::u16string text;
    for (const std::int32_t figure : counts()) {
      const std::string digits = std::to_string(figure);
      text += right_aligned(std::u16string(digits.begin(), digits.end()), kColumnWidth);
    }
    line = to_text(text);
    return;
  }
  const wstring_t missing = message_text(kNotRecorded);
  if (missing.empty()) {
    // The same 15 and 9 blanks the formula below gives for length 0, so the line keeps its 24
    // units.
    line = to_text(spaces(15) + spaces(9));
    return;
  }
  const std::int32_t length = missing.length();
  // Centred, then moved three units right. Ten units get 7 + 3 = 10 blanks on the left and 4 on
  // the right, 24 in all. Twenty units get 5 on the left, and the right side, at -1, is clamped to
  // 0, so the line grows to 25.
  const std::int32_t left = std::max(0, (kLineWidth - length) / 2 + 3);
  const std::int32_t right = std::max(0, kLineWidth - length - left);
  line = to_text(spaces(left) + std::u16string(text_view(missing)) + spaces(right));
}

void record_menu_t::data_t::describe(panel_list_t& requests, std::int32_t) const { describe_detail(requests); }

// Without a balloon panel nothing is requested. Shade alone picks the branch, so a unit that is
// not recorded shows its name and no status.
void record_menu_t::data_t::describe_detail(panel_list_t& requests) const {
  balloon_viewer_t* const balloon = system->balloon_panel.get();
  if (!balloon) return;
  if (shade != 0) {
    describe_unit(requests);
    return;
  }
  keep_request(requests, add_label_row(*balloon, name()).owner);
}

// Choosing a row changes neither the menu nor the item; it plays the sound and hands back a fixed
// result.
io_t::result_id record_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                              bool) const {
  PlaySoundEffect(u"se001");
  return static_cast<io_t::result_id>(2);
}

record_menu_t::active_data_t::active_data_t(system_t& system, const std::int32_t unit_id, const std::int32_t shade_)
    : data_t(system, unit_id, 0, shade_) {
  // By now the object is an active_data_t, so make_line reaches this class's counts().
  make_line();
}

wstring_t record_menu_t::active_data_t::name() const { return category_text(kCategoryUnits, name_id); }

std::array<std::int32_t, 3> record_menu_t::active_data_t::counts() const {
  // Id 0 or a valet missing from the table gives three zeros instead of a null access.
  const data::valet_record_t* const record = id != 0 ? data::valet_record(id) : nullptr;
  if (!record) return {0, 0, 0};
  // Index 0 is left out of the sum. Adding in 64 bits keeps three large amounts from overflowing;
  // the total is clamped afterwards, so 3,000,000,000 shows as 2147483647.
  const std::int64_t youkon = std::int64_t{record->youkon[1]} + record->youkon[2] + record->youkon[3];
  return {data::valet_best_level(id), data::valet_youriki(id),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(youkon, INT32_MIN, INT32_MAX))};
}

void record_menu_t::active_data_t::describe_unit(panel_list_t& requests) const {
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(requests, unit_description(*balloon, name_id));
  }
}

// Carries over just the id and shade; the constructor reads the valet record again, so a clone
// shows the figures of the moment it is made.
std::unique_ptr<itemlike_data_t> record_menu_t::active_data_t::clone() const {
  return std::make_unique<active_data_t>(*system, id, shade);
}

record_menu_t::inactive_data_t::inactive_data_t(system_t& system, const std::int32_t race, const std::int32_t shade_,
                                                const std::int32_t* const record)
    : data_t(system, race, 1, shade_) {
  // The caller must pass seven values in exactly this order. Null leaves the fields at zero and
  // `recorded` clear. The fields must be filled before make_line reads them.
  if (record) {
    exp = record[0];
    youriki = record[1];
    value2 = record[2];
    value3 = record[3];
    youkon_1 = record[4];
    youkon_2 = record[5];
    youkon_3 = record[6];
    recorded = 1;
  }
  make_line();
}

wstring_t record_menu_t::inactive_data_t::name() const { return category_text(kCategoryRaces, name_id); }

std::array<std::int32_t, 3> record_menu_t::inactive_data_t::counts() const {
  // Reached when a row has a nonzero shade but no record: it counts as level 1 with nothing else.
  // Shade 0 rows skip counts() altogether.
  if (!recorded) return {1, 0, 0};
  const std::int32_t cap = btconfig_int(kLevelCapEntry, kDefaultLevelCap);
  const std::int64_t youkon = std::int64_t{youkon_1} + youkon_2 + youkon_3;
  // The level worked out from experience is held to the configured cap: level 120 under a cap of
  // 100 shows 100.
  return {std::min(data::level_for_exp(exp), cap), youriki,
          static_cast<std::int32_t>(std::clamp<std::int64_t>(youkon, INT32_MIN, INT32_MAX))};
}

void record_menu_t::inactive_data_t::describe_unit(panel_list_t& requests) const {
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(requests, add_label_row(*balloon, name()).owner);
  }
}

// Packs the fields in the order the constructor unpacks them. Passing null for an unrecorded row
// keeps `recorded` clear; seven zeros would turn it into a recorded one.
std::unique_ptr<itemlike_data_t> record_menu_t::inactive_data_t::clone() const {
  const std::int32_t record[7] = {exp, youriki, value2, value3, youkon_1, youkon_2, youkon_3};
  return std::make_unique<inactive_data_t>(*system, id, shade, recorded ? record : nullptr);
}

// ---- Sorting ----------------------------------------------------------------------------------------

bool record_text_less(const wstring_t& a, const wstring_t& b) {
  const std::u16string_view left = text_view(a), right = text_view(b);
  const LCID locale = ::get_localize_info().lcid;
  // The lengths are passed explicitly, so the views need no terminator. A view without data is
  // replaced by an empty literal because CompareStringW rejects a null pointer.
  const int answer = CompareStringW(locale, kSortFlags, left.data() ? left.data() : u"", static_cast<int>(left.size()),
                                    right.data() ? right.data() : u"", static_cast<int>(right.size()));
  // Zero means the call failed. Equal texts answer false, as a strict ordering for the sort
  // requires.
  if (answer != 0) return answer == CSTR_LESS_THAN;
  const std::size_t common = std::min(left.size(), right.size());
  const int units = left.substr(0, common).compare(right.substr(0, common));
  return units != 0 ? units < 0 : left.size() < right.size();
}

wstring_t record_header(const string_t& first, const string_t& second, const string_t& third) {
  std::string header;
  for (const string_t* text : {&first, &second, &third}) {
    // Padding is done on the narrow bytes, before widening, so a two-byte character takes two
    // places: three of them fill 6 bytes and get two blanks. Padding after the conversion would
    // count each as one.
    const std::string bytes =
        text->empty() ? std::string() : std::string(text->c_str(), static_cast<std::size_t>(text->length()));
    header += right_aligned(bytes, kColumnWidth);
  }
  return string_to_wstring(string_t(header.c_str(), static_cast<int>(header.size())));
}

// ---- Plug-in ----------------------------------------------------------------------------------------

record_menu_t::plugin_t::plugin_t(system_t& system_, const bool races_)
    : system(&system_), races(races_ ? 1 : 0), title_text(message_text(races_ ? kRaces : kUnits)) {
  // Variant 3 is read only when the text has more than three lines; otherwise the first column of
  // the header is eight blanks.
  const string_t variant3 = bt_text_line_count(0, 202) > 3 ? bt_text_narrow(find_bt_text_variant(0, 202, 3))
                                                          : string_t();
  header = record_header(variant3, bt_text_narrow(find_bt_text(0, 163)), bt_text_narrow(find_bt_text(0, 149)));

  auto& race_table = master_table<info::racenoinf_t>();
  if (!races) {
    for (const info::racenoinf_t& race : race_table) {
      // The unit list keeps table order and does no check for duplicates, so each matching entry
      // gets its own row.
      if (race.game_code() != kUnitKind || race.game_version() != kUnitSubKind) continue;
      const auto unit = static_cast<std::int32_t>(race.game_unit_id());
      rows.push_back(std::make_unique<active_data_t>(*system, unit, data::valet_exists(unit) ? 1 : 0));
    }
    return;
  }
  // Holds the race numbers already shown. The three loops run in order of precedence: a race with
  // both a current ally and a stored record gets the ally's row, and the later loops skip it.
  std::set<std::int32_t> used;
  std::vector<std::pair<wstring_t, std::unique_ptr<data_t>>> keyed;
  for (const auto& [valet, record] : data::valet_table()) {
    const auto unit = static_cast<std::uint32_t>(valet);
    const std::int32_t race = info::race_number(info::race_key(info::current_game_part, unit));
    // Race 0 is not entered in the set, so several valets with race 0 each keep a row. The two
    // loops below drop race 0 instead.
    if (race != 0 && !used.insert(race).second) continue;
    keyed.emplace_back(sort_text(kCategoryUnits, valet), std::make_unique<active_data_t>(*system, valet, 2));
  }
  for (const auto& [race, entry] : data::build_table()) {
    if (race == 0 || !used.insert(race).second) continue;
    // Follows the order inactive_data_t expects. youkon0 lands in value3 and so stays out of the
    // youkon total, just as index 0 does for allies.
    const std::int32_t stored[7] = {entry.best_exp, entry.youriki,  entry.youriki_rank, entry.youkon0,
                                    entry.youkon1,  entry.youkon2, entry.youkon3};
    keyed.emplace_back(sort_text(kCategoryRaces, race), std::make_unique<inactive_data_t>(*system, race, 1, stored));
  }
  for (const info::racenoinf_t& race : race_table) {
    if ((static_cast<std::uint8_t>(race.game_code()) & kRaceKindBits) == 0) continue;
    if (race.race_no() == 0 || !used.insert(race.race_no()).second) continue;
    // Races found in neither earlier source get shade 0 and no record, which makes the line show
    // the not-recorded text.
    keyed.emplace_back(sort_text(kCategoryRaces, race.race_no()),
                       std::make_unique<inactive_data_t>(*system, race.race_no(), 0, nullptr));
  }
  // Being stable, the sort leaves equal names in the order they were added: allies, then stored
  // records, then the rest. The keys were fetched beforehand, so comparing does no text lookups.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return record_text_less(a.first, b.first); });
  for (auto& entry : keyed) rows.push_back(std::move(entry.second));
}

void record_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  // The widget gets clones, so the plug-in's rows stay intact and can fill a widget again.
  for (const std::unique_ptr<data_t>& row : rows) make_row_payload(widget, row->clone());
}

// ---- The record menu --------------------------------------------------------------------------------

record_menu_t::record_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                             const menu_point_t position_)
    : menu_node_t(self, system, parent_path), position(position_) {
  // The handle is stored in a member, so it is held as long as the menu.
  if (balloon_viewer_t* const balloon = system.balloon_panel.get()) balloon_show = balloon->show();
  build();
}

void record_menu_t::build() {
  make_widget_menu(kInputPriority, position, [](widget_t& made, menu_position_t&) {
    made.add_caption(message_text(kTitle), kRecordCaptionColour);
    for (const text_id id : {kUnits, kRaces, kBack}) {
      // The payload is the text id itself; describe and input read it back to pick the help row
      // and the action.
      made.add_item(message_text(id), any::CAny(std::int64_t{id}), kRowColour, 0);
    }
  });
}

void record_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const std::int64_t id = row_integer(*this, item);
  if (id == 0) return;
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(panels, add_help_row(*balloon, static_cast<std::int32_t>(id)).owner);
  }
}

void record_menu_t::input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state, bool) {
  // The local reference keeps the object alive until this function returns, even if suicide()
  // drops the last other owner.
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // back ends this menu
  // A payload that is not an integer becomes 0 and falls to the default branch, which just plays a
  // sound.
  switch (data.is_integer() ? data.integer() : 0) {
    case kBack:
      PlaySoundEffect(u"se002");
      widget::menu::consume(state);
      suicide();
      return;
    case kUnits:
    case kRaces:
      if (item) item->SetHighlightColor();
      // A new plug-in is made at each opening, so the list reflects the tables as they are then.
      open_item_list(*this, std::make_unique<plugin_t>(*system, data.integer() == kRaces), state);
      return;
    default: PlaySoundEffect(u"se003"); return;
  }
}

std::shared_ptr<record_menu_t> make_record_menu(system_t& system, menu_node_t& parent) {
  // The constructor's first argument, the weak self pointer, is supplied by pre_shared::make.
  return pre_shared::make<record_menu_t>(system, parent.path, parent.child_position());
}

}  // namespace tovrane::camp
