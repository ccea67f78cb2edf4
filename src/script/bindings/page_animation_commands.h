// The bodies behind `_setanime`, `_playanime`, `_preload_animepage`, `_apply_animepage` and
// `_patch`: script strings (UTF-8, nil as empty) and numbers truncated to positions and indices.
#pragma once

void page_cmd_set_animation(const char* layer, const char* animation, const char* frame_list);
void page_cmd_play_animation(const char* layer, const char* animation);
int page_cmd_preload(const char* file, const char* layer, double x, double y);
void page_cmd_apply(double index, const char* layer);
void page_cmd_patch(const char* file, const char* layer, double x, double y);
