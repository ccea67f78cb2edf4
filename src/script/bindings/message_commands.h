// The bodies behind the message window's commands (`_text`, `_SetTextDrawTime`,
// `_SetTextDrawPoint`): text arrives as UTF-8 (null for nil), numbers as doubles.
#pragma once

bool message_cmd_text(const char* text);
void message_cmd_SetTextDrawTime(double seconds);
void message_cmd_SetTextDrawPoint(double x, double y);
