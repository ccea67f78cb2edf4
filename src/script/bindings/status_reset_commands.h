// The bodies behind the scripts' resets between dungeon visits and their test set-ups: the
// party's status and the game data reset, the bag brought back to its state outside a dungeon,
// and the player's level and status set to given values. Numbers are cut toward zero where an
// integer is meant; ratios stay reals.
#pragma once

bool status_cmd_reset_status(bool hard);
// Every item of the bag identified, every piece unlocked, pieces worn by a character who left the
// party taken off; the floor's item memo emptied. True.
bool status_cmd_reset_item();
bool status_cmd_reset_game_data();
// Always false.
bool status_cmd_test_latest_valet_level(double level);
void status_cmd_test_status(double level, double hp_ratio, double mp, double gauge, double unused5, double unused6,
                            double tp, double valet_level, double valet_hp_ratio);
// The player's level (experience reset to the level's start), HP as a share of the active
// character's maximum (a ratio of 1 or more: full), MP, TP and the gauge (a whole number).
void status_cmd_test_status2(double level, double hp_ratio, double mp, double gauge, double tp, double unused6,
                             double unused7, double unused8, double unused9);
// Does nothing.
void status_cmd_test_point(double unused1, double unused2, double unused3, double unused4);
