// The bodies behind the scene-object, music, sound, save-point, movie and system-flag commands
// of the scripts: the binding hands over UTF-8 text (null for nil, read as the empty name) and
// numbers as doubles; each body converts them and calls the story's services.
#pragma once

void story_cmd_rename(const char* old_name, const char* new_name);
void story_cmd_block_thumbnail(const char* name, bool block);
void story_cmd_clear(const char* name);
void story_cmd_priority(const char* name, double priority);
void story_cmd_playmusic(double number, double mode, double volume);
void story_cmd_stopmusic();
void story_cmd_playsound(const char* file, const char* name, double volume, double mode);
void story_cmd_stopsound(const char* name);
void story_cmd_fadesound(const char* name, double volume, double seconds);
void story_cmd_volume(double volume, double seconds);
void story_cmd_save(const char* title, const char* label, bool write);
bool story_cmd_playmovie(const char* name);
bool story_cmd_waitmovie();
void story_cmd_stopmovie();
bool story_cmd_is_exist(const char* name, double kind);
bool story_cmd_IsEffectSkip();
void story_cmd_ResetSystemFlag(double flag);
bool story_cmd_SetSystemFlag(double flag, bool value);
bool story_cmd_GetSystemFlag(double flag);
