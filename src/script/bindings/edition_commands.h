// The bodies behind the edition's script functions: the fixed answers of this program (no debug,
// capture, league, streaming or store build, no battle or training skip, no ranking entry, no
// battle-skip modes), the product flags (1 for this game, 0 for the five earlier ones whose
// saves it imports), the maker's web pages and a file opened through the desktop
// (`_ShowWebSite`), and the product's names (`_QueryName`).
#pragma once

bool edition_cmd_IsDebug();
bool edition_cmd_IsCapture();
bool edition_cmd_IsLeague();
bool edition_cmd_IsStreaming();
bool edition_cmd_IsSteam();
bool edition_cmd_IsSkipBattle();
bool edition_cmd_IsSkipTrain();
bool edition_cmd_IsEntryRanking();
void edition_cmd_set_btlskipmode_id(double id);
double edition_cmd_get_btlskipmode_id();
const char* edition_cmd_get_btlskipmode_text(double id);
double edition_cmd_GetQuarnest();
double edition_cmd_GetBelthor();
double edition_cmd_GetDrumwick();
double edition_cmd_GetFelsparow();
double edition_cmd_GetGlimcrow();
double edition_cmd_GetZerin();
// Page 0 opens the file or address given (nothing for nil or ""), 1 to 9 the maker's page of
// that number (nothing while its address is empty); other numbers do nothing.
void edition_cmd_ShowWebSite(double page, const char* file);
// 1 the product and edition text, 2 the product's title, 3 its brand (UTF-8, each built once);
// "" for any other number.
const char* edition_cmd_QueryName(double which);
