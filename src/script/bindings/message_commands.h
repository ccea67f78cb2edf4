// The bodies behind the message window's commands (`_text`, `_SetTextDrawTime`,
// `_SetTextDrawPoint`, `_name`, `_GetMsgLength`, `_Message`): text arrives as UTF-8 (null for
// nil), numbers as doubles.
#pragma once

bool message_cmd_text(const char* text);
void message_cmd_SetTextDrawTime(double seconds);
void message_cmd_SetTextDrawPoint(double x, double y);
void message_cmd_name(const char* speaker);
int message_cmd_GetMsgLength(const char* text, bool graphemes);
// `y` is a fraction of the picture's height; with `option` a click off the box's lines closes it.
void message_cmd_Message(const char* text, bool option, double y);
