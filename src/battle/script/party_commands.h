// The bodies behind the scripts' party functions: the players of the party, the active player,
// the player's level, experience and status, and the valets (existence, activity, health,
// level, experience, build-up and erasure). They read the stored game data and ask the running
// battle where a battle must see the change. Numbers arrive as doubles and are cut toward zero
// to 32-bit integers. Id 0 is never a player or a valet: it answers false or 0 and changes
// nothing. Setters of levels answer the kind of the level change (2 a new best level, 1 the
// level rose, -1 it fell, 0 no change or no such valet). Main thread only (the script step).
#pragma once

#include <lua.hpp>

// The package's open function (generated from party_commands.pkg).
int tolua_party_open(lua_State* state);

bool party_cmd_is_exist_player(double id);
// Takes the id out of the party (true even when it was no member).
bool party_cmd_leave_player(double id);
double party_cmd_get_active_player();
bool party_cmd_set_active_player(double id);
// The member after or before the active one in id order; the new id, or 0 when nothing changed.
double party_cmd_next_active_player();
double party_cmd_prev_active_player();
// False until the status store is made; then whether the player's HP is at least 1.
bool party_cmd_is_player_alive();
// The stored result's boss flag; without one, whether the running battle has a living boss.
bool party_cmd_is_boss_alive();
double party_cmd_get_player_level();
double party_cmd_get_player_best_level();
double party_cmd_get_player_exp();
// The level (within the level cap; below 1: level 1, experience 0) or the experience (at least
// 0; the level follows it).
double party_cmd_set_player_level(double level);
double party_cmd_set_player_exp(double exp);
// Always false.
bool party_cmd_set_bogy(double unused);
// Raises the MP (a positive change) and shows it in the running battle either way.
void party_cmd_on_change_mp(double change);

// A valet without a status entry is unhurt.
bool valet_cmd_is_alive(double id);
bool valet_cmd_is_exist(double id);
bool valet_cmd_is_active(double id);
double valet_cmd_get_level(double id);
// The minimum level of a valet's unit record (kind 1); 0 for any other.
double valet_cmd_get_min_level(double id);
double valet_cmd_get_max_level(double id);
double valet_cmd_get_exp(double id);
double valet_cmd_get_remain_exp(double id);
// The experience span of the valet's level (level 1 for a missing valet); 0 at the last row.
double valet_cmd_get_tender_exp(double id);
double valet_cmd_get_count();
// Takes a valet into the active set or out of it; false, changing nothing, while a battle runs.
// Any other id is taken out and answers false.
bool valet_cmd_set_active(double id, bool active);
double valet_cmd_set_level(double id, double level);
double valet_cmd_set_exp(double id, double exp);
double valet_cmd_add_exp(double id, double change);
// Buys levels above the valet's best level: the kind of the change, 0 when refused.
double valet_cmd_build_up(double id, double levels);
// Removes the valet from the active set, the status store and the valet table.
bool valet_cmd_erase(double id);
void valet_cmd_reset_active();
void valet_cmd_normalize_spoofer();
