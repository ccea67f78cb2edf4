// The battle options menu: its rows, the stored settings, and the help of the sorting modes.
#include "camp/options/any_config_menu.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/settings/settings_values.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/submenus.h"
#include "camp/options/child_menu.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/io_interface.h"
#include "platform/kernel/wide_regex.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Shows the battle switches and the sort modes as rows and stores what the player chooses. fill()
// gives each choice row an integer, a message id for a switch or the close row and a negative
// number for a sort mode, and input() and describe() both branch on it. A change goes through
// store_setting and then show(), which rebuilds the rows from Settings(), so the ticks follow the
// settings and not the old rows. A callback registered with the system also calls show(). The help
// of the sort modes is cut out of one shared text with two patterns.
constexpr std::uint32_t kHeadingColour = 0xff8cff8c;
constexpr std::uint32_t kHeadingFlags = 0x1a;
constexpr std::int32_t kCaption = 68;
// Option texts: the switches' help, the sorting help and the first mode's name.
constexpr std::uint32_t kSkipHelp = 10, kTextsHelp = 11, kExclamationHelp = 16;
// The mode names are consecutive texts, so mode 2 uses 17 + 2 = 19, while all modes share the
// single help text 14.
constexpr std::uint32_t kSortHelp = 14, kFirstModeName = 17;
constexpr std::int32_t kModes = 4;
constexpr std::int32_t kUnstoredDefaultMode = 2;
// The widget's row mode whose text starts at the left edge, so the rows' icons line up.
constexpr std::int32_t kLeftAligned = 2;

wstring_t option_text(const std::uint32_t index) {
  const WCHAR* const text = text_table_get(AppTexts(), index);
  return text ? to_basic_string_t(text) : wstring_t();
}

// Modes 0 to 3 become -1 to -4, which keeps them clear of 0, the number input() uses for a value
// that is no integer. The bitwise complement turns them back: ~(-3) is 2.
std::int32_t mode_payload(const std::int32_t mode) { return -(mode + 1); }

// Stores a changed setting: in the settings at once, and in the registry unless the value is the
// default and the registry never held one. A failed registry write keeps the new value for the
// run and is logged once.
void store_setting(const SettingEntry& entry, const std::int32_t value) {
  entry.value() = value;
  // A default is still written when the registry holds an entry, or the earlier value would stay
  // there.
  if (value == entry.default_value && !RegValueExists(kMainSection, entry.name)) return;
  if (!WriteSetting(entry, value)) {
    static bool logged = false;
    if (!logged) LogPrintfA("The battle options could not be stored in the registry");
    logged = true;
  }
}

// The help patterns, compiled on first use (null when one does not compile, logged once).
struct help_patterns_t {
  std::optional<platform::WideRegex> table_line, closing_remark;
};
const help_patterns_t& help_patterns() {
  // The static runs this once. If a pattern throws, it and any pattern after it stay empty, which
  // sort_mode_help checks for.
  static const help_patterns_t patterns = [] {
    help_patterns_t made;
    try {
      // Matches one or more tabs and the text after them up to the next tab or line break; the
      // match includes the tabs, which the caller strips.
      made.table_line.emplace(u"\\t+([^\\t\\r\\n]+)");
      // Needs at least two characters, the first neither a tab nor a line break, and also takes
      // the white space after them.
      made.closing_remark.emplace(u"([^\\t\\r\\n].+)\\s*$");
    } catch (const std::exception& error) {
      LogPrintfA("The sorting help patterns do not compile: %s", error.what());
    }
    return made;
  }();
  return patterns;
}

// What '.' of the patterns never takes, so what a trailing "\s*" alone can match.
bool is_line_end(const char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f' || unit == u'\u0085' ||
         unit == u'\u2028' || unit == u'\u2029';
}

// Every run of CR and LF replaced by "/{00}".
std::u16string breaks_as_icons(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    // A whole run gives one mark, so a CR LF pair or several blank lines between "a" and "b"
    // become "a/{00}b".
    if (text[i] == u'\r' || text[i] == u'\n') {
      while (i < text.size() && (text[i] == u'\r' || text[i] == u'\n')) ++i;
      out += u"/{00}";
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

wstring_t format_option_row(const wstring_t& text, const bool ticked, const bool indented) {
  // An indented row named Speed starts as "{00}{00} Speed", a plain one as "{00} Speed". A ticked
  // indented row also gets an extra {00} before its closing {20}.
  std::u16string row = indented ? u"{00}" : u"";
  row += u"{00} ";
  row += text_view(text);
  if (ticked) row += indented ? u"`{00}{20}" : u"`{20}";
  return to_text(row);
}

sort_mode_help_t sort_mode_help(const std::int32_t mode) {
  sort_mode_help_t help{option_text(kFirstModeName + static_cast<std::uint32_t>(mode)), {}};
  std::u16string body;
  try {
    const wstring_t source = option_text(kSortHelp);
    const std::u16string_view text = text_view(source);
    const help_patterns_t& patterns = help_patterns();
    // Caught below, so without the patterns the help has its title and an empty body.
    if (!patterns.table_line || !patterns.closing_remark) throw std::runtime_error("no help patterns");
    std::vector<std::u16string> descriptions;
    std::size_t rest = 0;
    for (const platform::WideRegex::Match& match : patterns.table_line->FindAll(text)) {
      std::u16string_view line = text.substr(match.offset, match.length);
      // For a line of tabs alone the search finds nothing and returns a huge position; the minimum
      // limits the cut to the line's length.
      line.remove_prefix(std::min(line.find_first_not_of(u'\t'), line.size()));
      descriptions.emplace_back(line);
      // Ends just past the last table line, so the remark is looked for only after the table. With
      // no table line it stays 0 and the whole text is searched.
      rest = match.offset + match.length;
    }
    // Descriptions belong to modes by their order, so mode 1 takes the second table line; a mode
    // outside the table gets none.
    if (mode >= 0 && static_cast<std::size_t>(mode) < descriptions.size()) {
      body = u"{00}" + descriptions[static_cast<std::size_t>(mode)];
    }
    // Mode 2 shows its description without the closing remark.
    if (mode != kUnstoredDefaultMode) {
      const std::u16string_view after = text.substr(rest);
      const std::vector<platform::WideRegex::Match> found = patterns.closing_remark->FindAll(after);
      if (!found.empty()) {
        std::u16string_view remark = after.substr(found.front().offset, found.front().length);
        while (!remark.empty() && is_line_end(remark.back())) remark.remove_suffix(1);
        // breaks_as_icons later turns this break into a mark, giving for example
        // "{00}first/{00}remark".
        if (!body.empty()) body += u'\n';
        body += remark;
      }
    }
    body = breaks_as_icons(body);
  } catch (const std::exception&) {
    // The help keeps what was built so far.
  }
  help.body = to_text(body);
  return help;
}

any_config_menu_t::any_config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : menu_node_t(self, system, parent_path) {
  if (system.balloon_panel) balloon = system.balloon_panel->show();
  // Worked out once, before build() needs it, so every rebuild opens in the same place.
  position = child_position();
  // Building inside the constructor relies on the weak self reference being valid already, so the
  // menu has to be made through pre_shared::make.
  build();
}

any_config_menu_t::~any_config_menu_t() { refresh.reset(); }

void any_config_menu_t::build() {
  // Without an io the camp's row count is used.
  const std::int32_t rows = io && io->in_dungeon() ? kDungeonRows : kCampRows;
  make_widget_menu(kFontSize, position, rows, kWidth, false, [this](widget_t& made, menu_position_t&) { fill(made); });
  // Every show() comes back through here, so the callback is added only once. It holds a weak
  // reference and therefore does not keep the menu alive.
  if (!refresh) {
    const std::weak_ptr<node_t> weak = weak_this_;
    refresh = system->add_callback([weak] {
      if (const std::shared_ptr<node_t> menu = weak.lock()) menu->show();
    });
  }
}

void any_config_menu_t::fill(widget_t& made) {
  made.set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
  made.add_caption(message_text(kCaption), kOptionsCaptionColour);
  const SettingsRecord& settings = Settings();
  const std::pair<std::int32_t, std::int32_t> switches[] = {
      {kSkip, settings.BtlSkipEnable}, {kTexts, settings.BtlTextVisible}, {kExclamation, settings.BtlExclamation}};
  for (const auto& [id, value] : switches) {
    made.add_item_ex(kLeftAligned, format_option_row(message_text(id), value != 0, false),
                     any::CAny(static_cast<std::int64_t>(id)), kRowColour, 0);
  }
  // The empty value keeps a decide on this heading from reaching input().
  made.add_item_ex(kLeftAligned, format_option_row(message_text(kSortHeading), false, false), any::CAny(),
                   kHeadingColour, kHeadingFlags);
  for (std::int32_t mode = 0; mode < kModes; ++mode) {
    made.add_item_ex(kLeftAligned,
                     format_option_row(option_text(kFirstModeName + static_cast<std::uint32_t>(mode)),
                                       settings.BtlSortMode == mode, true),
                     any::CAny(static_cast<std::int64_t>(mode_payload(mode))), kRowColour, 0);
  }
  // In a dungeon a close button takes the place of the last row; elsewhere the row's kClose value
  // goes to input() like the other choices.
  if (io && io->in_dungeon()) {
    add_close_button(made, system->input_list(), kClose);
  } else {
    made.add_item_ex(kLeftAligned, format_option_row(message_text(kClose), false, false),
                     any::CAny(static_cast<std::int64_t>(kClose)), kRowColour, 0);
  }
}

void any_config_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state,
                              const bool by_pointer) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a rebuild or closing may end the widget
  const std::int64_t id = data.is_integer() ? data.integer() : 0;
  switch (id) {
    case kClose:
      // Dropped before cancel(), so the callback does not show the menu again while it is closing.
      refresh.reset();
      cancel(state, by_pointer);
      return;
    case kSkip: toggle_battle_option(u"BtlSkipEnable"); return;
    case kTexts: toggle_battle_option(u"BtlTextVisible"); return;
    case kExclamation: toggle_battle_option(u"BtlExclamation"); return;
    default: break;
  }
  // Accepts -4 to -1; the complement then turns -4 into mode 3 and -1 into mode 0.
  if (id >= mode_payload(kModes - 1) && id <= mode_payload(0)) {
    choose_sort_mode(static_cast<std::int32_t>(~id));
    return;
  }
  PlaySoundEffect(u"se003");
}

void any_config_menu_t::toggle_battle_option(const WCHAR* const name) {
  const SettingEntry* const entry = FindSetting(name);
  // An unknown name changes nothing and leaves the rows as they are.
  if (!entry) {
    PlaySoundEffect(u"se003");
    return;
  }
  // Any non-zero value is switched to 0. The store comes before show(), since the rebuild reads
  // the ticks from the settings.
  store_setting(*entry, entry->value() == 0 ? 1 : 0);
  show();
  PlaySoundEffect(u"se001");
}

void any_config_menu_t::choose_sort_mode(const std::int32_t mode) {
  // When the setting is found it is stored before show(), so the rebuild can move the tick to the
  // chosen mode.
  if (const SettingEntry* const entry = FindSetting(u"BtlSortMode")) store_setting(*entry, mode);
  show();
  PlaySoundEffect(u"se001");
}

void any_config_menu_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  const std::int64_t id = row_integer(*this, item);
  balloon_viewer_t* const viewer = system->balloon_panel.get();
  if (id == 0 || !viewer) return;
  // The owner of each title and body pair goes into the caller's list, from which release_panels
  // later takes it.
  const auto add = [&panels, viewer](const wstring_t& title, const wstring_t& body) {
    panels.push_back(add_pair_row(*viewer, title, body, 0, 0).owner);
  };
  std::uint32_t help = 0;
  switch (id) {
    case kSkip: help = kSkipHelp; break;
    case kTexts: help = kTextsHelp; break;
    case kExclamation: help = kExclamationHelp; break;
    default: break;
  }
  // The three switches pair their row's name with an option text, while other positive ids use the
  // general help row.
  if (help != 0) {
    WCHAR body[4096];
    const wstring_t text = option_text(help);
    const std::u16string argument(text_view(text));
    // The text is passed as an argument and not as the format, so a percent sign inside it stays
    // plain text.
    format_wstring4096(body, u"{00}%s", argument.c_str());
    add(message_text(static_cast<std::int32_t>(id)), to_basic_string_t(body));
  } else if (id > 0) {
    panels.push_back(add_help_row(*viewer, static_cast<std::int32_t>(id)).owner);
  } else if (id >= mode_payload(kModes - 1)) {
    // Only -4 to -1 get here, so the complement yields a mode from 0 to 3.
    const sort_mode_help_t mode = sort_mode_help(static_cast<std::int32_t>(~id));
    add(mode.title, mode.body);
  }
}

std::shared_ptr<any_config_menu_t> make_any_config_menu(menu_node_t& opener) {
  // The opener's path becomes the parent path, which lets child_position and the closing rules
  // find the opener.
  return pre_shared::make<any_config_menu_t>(*opener.system, opener.path);
}

}  // namespace tovrane::camp
