// The bodies behind the battle's script functions, grouped as a visit uses them: the life cycle
// of a floor's battle, floor information, the party and the floor's population, the visit's
// rules and the latest result, pop-ups, camera and operation guide, and the functions kept for
// scripts whose feature the game leaves out. Numbers arrive as doubles and are cut toward zero
// to 32-bit integers here; texts arrive as UTF-8. Script cells count from the playable area:
// the grid's border of 2 is added going in and taken off coming out, and -2147483648 (no cell)
// passes through unchanged. Main thread only (the script step).
#pragma once

#include <cstdint>

#include <lua.hpp>

// The package's open function (generated from battle_commands.pkg).
int tolua_battle_open(lua_State* state);

bool btl_cmd_initialize(bool keep);
void btl_cmd_initialized();
bool btl_cmd_has_restore();
bool btl_cmd_load_stratum(bool flag);
bool btl_cmd_load_raw_stratum(double key, const char* name, bool flag);
double btl_cmd_init_floor(double floor, double special, double value, bool flag);
bool btl_cmd_next_floor(bool keep_rest, bool allow_monster, bool make_event, bool unused);
bool btl_cmd_run();
void btl_cmd_release();
bool btl_cmd_is_visible();
void btl_cmd_set_visible(bool visible);
bool btl_cmd_is_active();
void btl_cmd_set_active(bool active, bool hold);
void btl_cmd_preload(double unit);
bool btl_cmd_enter_player(double id);
double btl_cmd_get_stage_id(double floor);
int btl_cmd_get_floor_name(lua_State* state, double serial);
int btl_cmd_get_floor_name_ex(lua_State* state, double serial);
const char* btl_cmd_get_drop_inf_name();
double btl_cmd_find_entry_floor_serial(double floor);
double btl_cmd_find_boss_floor_serial(double floor);
double btl_cmd_get_terrain(double serial);
double btl_cmd_get_floor_no(double serial);
double btl_cmd_get_floor_level(double serial);
bool btl_cmd_is_accel_hungry();
bool btl_cmd_is_snow_floor();
bool btl_cmd_is_rain_floor();
double btl_cmd_get_dead_time();
double btl_cmd_get_room_size_x();
double btl_cmd_get_room_size_z();
double btl_cmd_get_opposite_dir(double x, double z, double unit);
bool btl_cmd_set_player(double x, double z, double dir);
double btl_cmd_get_player_x();
double btl_cmd_get_player_z();
double btl_cmd_get_player_dir();
double btl_cmd_add_any_unit(double unit, double x, double z, double dir, double value, double flags, double unused7, double unused8);
bool btl_cmd_add_select_item(double x, double z);
bool btl_cmd_add_initial_enemy(double kind, double count);
bool btl_cmd_add_initial_rescue_enemy(double unused);
bool btl_cmd_add_initial_stop();
bool btl_cmd_add_initial_trap(bool flag, double unused2, double unused3, double unused4);
bool btl_cmd_add_initial_item();
double btl_cmd_get_enemy_count();
bool btl_cmd_is_stay_enemy();
bool btl_cmd_zako_kotodama_canceller();
bool btl_cmd_zako_youkon_canceller();
bool btl_cmd_zako_youriki_canceller();
bool btl_cmd_boss_grab_canceller();
bool btl_cmd_reserve_zako();
bool btl_cmd_reserve_mutant();
bool btl_cmd_is_finish_asap();
bool btl_cmd_finish_asap();
bool btl_cmd_disable_save();
bool btl_cmd_reserve_win_event();
bool btl_cmd_is_stop_the_world();
void btl_cmd_store_music_no(double music);
bool btl_cmd_is_sacrifice();
double btl_cmd_get_latest_result();
double btl_cmd_get_latest_value();
double btl_cmd_get_latest_flags();
bool btl_cmd_set_latest_result(double result);
bool btl_cmd_set_latest_value(double value);
bool btl_cmd_set_latest_flags(double flags);
void btl_cmd_popup_kotodama(double number, double group, bool log);
void btl_cmd_popup_youkon(double amount, bool log);
bool btl_cmd_look_player(double seconds);
bool btl_cmd_look_boss(double unit, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9, double a10);
bool btl_cmd_is_operation_guide();
void btl_cmd_set_operation_guide(bool show, double value, double time);
int btl_cmd_get_input_key_text(lua_State* state, double code, double device, bool plain, bool short_form);
bool btl_cmd_get_reminiscence(double a1);
bool btl_cmd_carry_reminiscence(double a1, bool a2);
bool btl_cmd_drop_reminiscence(double a1, bool a2);
bool btl_cmd_clear_reminiscence(bool a1);
double btl_cmd_get_curse_rate();
void btl_cmd_set_curse_rate(double a1);
double btl_cmd_get_mutant_rate();
void btl_cmd_set_mutant_rate(double a1);
double btl_cmd_get_mutant_level();
void btl_cmd_set_mutant_level(double a1);
double btl_cmd_get_debug_camera_at_x();
double btl_cmd_get_debug_camera_at_y();
double btl_cmd_get_debug_camera_at_z();
void btl_cmd_set_debug_camera_at(double a1, double a2, double a3);
void btl_cmd_auto_preload(double a1);
void btl_cmd_auto_kb_hit(double a1);
void btl_cmd_auto_ch_hit(const char* a1);
void btl_cmd_auto_wait(double a1, bool a2);
void btl_cmd_auto_turn(double a1);
void btl_cmd_auto_walk(double a1);
void btl_cmd_auto_skill(double a1, double a2);
void btl_cmd_auto_item(double a1, double a2);
bool btl_cmd_add_rescued_item(double a1, double a2, double a3);
bool btl_cmd_request_rescue(double a1);
double btl_cmd_get_rescue_id();
double btl_cmd_rescue_id_to_enemy_race(double a1);
double btl_cmd_can_rescue();
bool btl_cmd_succeed_rescue(double a1);
bool btl_cmd_is_succeed_rescue();
bool btl_cmd_collect_rescue();
const char* btl_cmd_request_game_server(const char* path, const char* query);

namespace tovrane::battle::script_functions {

// The kotodama id a script's pop-up shows: the number's last decimal digit dropped, the group's
// low four bits at bit 20, under 0x08000000; 0 (none) for a number of 0 or a value of 0.
std::int32_t kotodama_popup_id(std::int32_t number, std::int32_t group);
// The drop-table names of the game mode and of a "Difficulty" value.
const char* drop_mode_table_name(std::int32_t maze, std::int32_t rank);
const char* drop_difficulty_table_name(std::int32_t difficulty);

}  // namespace tovrane::battle::script_functions
