// The bodies behind the text-size commands, the menus' default frame, the scripts' log lines and
// the clock. With the base text height B of the screen: the base font size s0 = trunc(B x 1.1),
// the base line height trunc(s0 x 1.45); the current message window's font height stands for s0
// when it is above 0, and its line height keeps the base gap above the base size. Texts arrive
// as UTF-8 (null for nil).
#pragma once

int text_metric_cmd_font_size_base();
int text_metric_cmd_height_base();
int text_metric_cmd_font_size();
int text_metric_cmd_height();
// The name is read in the thread's ANSI code page and found as a picture of the "bmp" folder.
void text_metric_cmd_set_menu_default_frame(const char* name);
// One log line, only while logging is on (system flag 26); nil or "" writes an empty line.
void text_metric_cmd_disp_debug_msg(const char* text);
// Seconds of the high-resolution clock.
double text_metric_cmd_get_timer();
