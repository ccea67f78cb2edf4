// The bodies behind the page, wait, skip and frame commands (`_page`, `_wait`, `_skip`, `_strict_wait`,
// `_frame`): text arrives as UTF-8 (null for nil), numbers as doubles.
#pragma once

void page_cmd_page(double number, double wait, bool mark_read);
double page_cmd_wait(const char* name, double seconds, bool reset_page_text);
void page_cmd_skip(double seconds);
void page_cmd_strict_wait(double clock, bool strict);
void page_cmd_frame(const char* frame, const char* backdrop, bool force);
