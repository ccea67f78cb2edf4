// The cockpit: the one object that holds every part of the battle's head-up display. It draws
// nothing itself; each part is a node of the battle's scene core. It owns the parts that last
// the battle (the party member's drawers, the radar, the floor number, the captions) and keeps
// weak references to those that end themselves (overlays, the scrolling log, the ally panels,
// the DP gauge, the relocation of the ally column); it finds a unit's ally panel and arbitrates
// the darkness requests. The presentation's implementation object makes it (`make_cockpit`) and
// owns it; the facade's HUD feeds reach it through that object when their chains reach them.
// Main thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "battle/gameid.h"
#include "battle/hud/hp_panels.h"
#include "battle/hud/radar.h"
#include "battle/hud/status_drawers.h"
#include "battle/stratum/grid_types.h"
#include "platform/d3d9/d3d9.h"
#include "tlib/text/basic_string.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

class implement_t;
class actor_t;
class valet_relocater_t;
class dynamic_log_t;
class stable_log_t;
class scope_t;
class alert_t;
class anacoustic_t;
class loss_t;
class dark_t;
class miasma_t;
class manual_t;

class cockpit_t : public std::enable_shared_from_this<cockpit_t> {
 public:
  // One line of the battle's log history.
  struct log_entry_t {
    std::int32_t first, second;
    wstring_t text;
  };
  struct log_text_hash_t {
    std::size_t operator()(const wstring_t& text) const noexcept { return text.hash(); }
  };
  // The figures the set-up gives the party member's drawers.
  struct hud_figures_t {
    double hp;
    std::int32_t mp, tp;
  };
  // Where an ally's panel ranks in the column: panels whose flag is clear come first, then by
  // the word read unsigned (-1 last).
  struct slot_record_t {
    std::int32_t word = -1;
    bool flag = false;
  };
  // The darkness on screen as the presentation's own drawing reads it.
  struct dark_state_t {
    bool in_use = false;
    std::int32_t light = -1;
    D3DCOLOR ambient = 0;
  };

  // Stores the owner and its core and sets the menus' frame style for the battle; makes no
  // visible part.
  explicit cockpit_t(implement_t& presentation);
  ~cockpit_t();
  cockpit_t(const cockpit_t&) = delete;
  cockpit_t& operator=(const cockpit_t&) = delete;

  // Makes the party member's HP panel, the MP, TP and floor drawers and the narrow and wide
  // caption banners, each replacing the one held before.
  void set_up_drawers(std::int32_t actor_id, std::int32_t level, const hud_figures_t& current,
                      const hud_figures_t& maximum, std::int32_t floor_number);

  // The live ally panel of a unit / filed under a key, or null (key 0, an expired panel, or one
  // that has left its holder list; expired entries stay in the maps).
  std::shared_ptr<vl_drawer_t> find_valet(std::int32_t unit) const;
  std::shared_ptr<vl_drawer_t> find_valet_by_key(std::int32_t key) const;

  // The ally column (valets.cpp). `add_valet_panel`: unit 0 adds nothing; a unit's panel in use
  // only takes the level and HP; otherwise a new panel and a relocation. `file_valet_panel`:
  // with `unit` 0 the key's filing is released and `unit` gets the panel's unit; otherwise the
  // unit's panel in use takes the slot record and is filed under the key. `remove_valet_panel`:
  // the key's panel glides out and leaves both maps. `remove_unit_panel`: the same for the panel
  // of a unit whose actor was erased. `request_valet_relocation`: one layout of the column at
  // the next advance however often it is asked for; `relocate_valets`: the layout now.
  void add_valet_panel(std::int32_t unit, std::int32_t level, bool immediate, double hp, double maximum_hp);
  void file_valet_panel(std::int32_t key, slot_record_t slot, std::int32_t& unit, bool immediate);
  void remove_valet_panel(std::int32_t key, bool immediate);
  void remove_unit_panel(std::int32_t unit);
  void request_valet_relocation(bool immediate);
  void relocate_valets(bool immediate);

  // Queues a caption (null lines: none) on the narrow banner, or with `instant` on the wide one
  // (taking the same one-line caption off the narrow banner first), shown while `keeper` lives.
  void show_caption(std::shared_ptr<const wstring_t> first_line, std::shared_ptr<const wstring_t> second_line,
                    const std::shared_ptr<const void>& keeper, bool instant);

  // One darkness level per requester (0 or less withdraws it); the darkness on screen is
  // replaced by one at the greatest level (the first of equal ones met), or only released when
  // no positive level is left.
  void request_darkness(float level, std::int32_t requester);

  // An invertible actor made while a time stop's holder lives is held by it too.
  void join_time_stop(const std::shared_ptr<actor_t>& actor);

  // The battle log (battle_log.cpp, log_window.cpp). `log`: the text trimmed of white space at
  // both ends; a blank text without a live hold logs nothing; a non-empty one enters the
  // history; the line goes to the scrolling log, made when none lives (its keep token taken
  // unless `log_keep_off`). `shared_counter_setup`: the narrowing token, made when none lives
  // (the scrolling log narrows while it does). `open_log_window`: the log window over the
  // sorted history, its cursor on the first line when `cursor_flag` is positive; `on_close`
  // runs when it closes; nothing opens (and the reference is empty) for an empty history.
  // `sort_log_history`: stable, by the second integer and then the first, both unsigned, when
  // the history changed. `dump_log_history`: the sorted history, a line per entry:
  // "<second:first as a signed 64-bit number>: <plain text>\r\n".
  void log(std::int32_t first, std::int32_t second, const wstring_t& text, const std::weak_ptr<const void>& hold);
  std::shared_ptr<int> shared_counter_setup();
  std::weak_ptr<stable_log_t> open_log_window(std::function<void()> on_close, std::int32_t cursor_flag);
  void sort_log_history();
  void dump_log_history(std::u16string& out);

  // The radar (radar.cpp), made with the cockpit: shown in `mode`, made again when missing.
  void rebuild_radar(std::int32_t mode);

  // The operation guide as a modal manual (click_wait.cpp); the completion runs once when the
  // player decides or cancels, not when the core is torn down.
  std::weak_ptr<manual_t> open_operation_guide(std::function<void()> completion);

  // The overlays (overlays.h; each call is recorded). `show_scope`: the scope of a size stays
  // open while `token` lives; another size lets the open one fade out and opens a new one.
  // `show_alert`, `show_anacoustic`: on keeps and starts the overlay (made when there is none)
  // unless it is kept already; off lets a live one go. `show_miasma`: the veil (made once) takes
  // the opacity of a level.
  void show_scope(std::int32_t size_level, const std::shared_ptr<const void>& token, bool immediate);
  void show_alert(bool on);
  void show_anacoustic(bool on);
  void show_miasma(std::int32_t level, bool immediate);
  // The HUD loss (darkness.h; recorded): started or ended; the panels' ratio, 1 without a loss.
  void show_loss(bool on, bool immediate);
  double loss_ratio() const;
  // The darkness in use with its light slot and the scene's base ambient colour, else none.
  dark_state_t dark_state() const;
  // Pop-ups (popups.h; recorded): an item's picture by the kind's motion (nothing without a
  // "btUnit" record), the exclamation mark, a picture by image code, an actor's figure (a model
  // or sprite look only).
  void pop_item(std::int32_t item, horizontal_t<int> cell, std::int32_t style);
  void pop_exclamation(horizontal_t<int> position);
  void pop_picture(std::int32_t image, horizontal_t<int> position);
  void pop_actor(std::int32_t actor_id, horizontal_t<int> position);

  implement_t* owner;
  core::core_t* core;
  std::vector<std::shared_ptr<void>> log_keep;
  bool log_keep_off = true;
  std::unordered_set<wstring_t, log_text_hash_t> log_texts;
  std::vector<log_entry_t> log_history;
  bool log_history_changed = false;
  std::weak_ptr<dynamic_log_t> dynamic_log;
  std::shared_ptr<radar_t> radar;
  std::shared_ptr<pc_drawer_t> pc_drawer;
  std::shared_ptr<mp_drawer_t> mp_drawer;
  std::shared_ptr<tp_drawer_t> tp_drawer;
  std::weak_ptr<dp_drawer_t> dp_drawer;
  std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> valets;
  std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> valet_keys;
  std::weak_ptr<valet_relocater_t> relocater;
  std::int32_t dp_value = 0;
  std::shared_ptr<floor_drawer_t> floor_drawer;
  std::shared_ptr<caption_drawer_t> captions[2];
  std::weak_ptr<scope_t> scope;
  std::weak_ptr<alert_t> alert;
  std::weak_ptr<anacoustic_t> anacoustic;
  std::weak_ptr<loss_t> loss;
  std::weak_ptr<dark_t> darkness;
  std::unique_ptr<std::unordered_map<std::int32_t, float>> dark_requests;  // null: no request
  std::weak_ptr<miasma_t> miasma;

 private:
  // The removal of a unit's panel once its key filings are released: the panel glides out, the
  // maps forget it and the column is laid out again.
  void remove_panel_of_unit(std::int32_t unit, bool immediate);
};

// Writes a call down while a `test::RecordCockpitCalls` lives; nothing otherwise.
void record_cockpit_call(std::string call);

namespace test {

// While one lives, the cockpit's calls (and the radar's and the HUD's music changes) are written
// to `calls`: "made", "gone", "join_time_stop", "remove_unit_panel 4", "radar rebuild 1",
// "darkness make 0.6", "darkness release 0.3", "log 1 2 text", "play_music 12 2 100", "show_scope 2 1",
// "music volume 9843" (the sound mute's), ...
class RecordCockpitCalls {
 public:
  RecordCockpitCalls();
  ~RecordCockpitCalls();
  RecordCockpitCalls(const RecordCockpitCalls&) = delete;
  RecordCockpitCalls& operator=(const RecordCockpitCalls&) = delete;

  std::vector<std::string> calls;
};

}  // namespace test
}  // namespace tovrane::Interface
