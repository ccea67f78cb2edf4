// The bodies behind the message log's commands (`_RecordLog`, `_GetTextColumn`,
// `_SetTextColumn`): text arrives as UTF-8 (null for nil), numbers as doubles.
#pragma once

void log_cmd_RecordLog(const char* text, const char* name, const char* voice, const char* face);
int log_cmd_GetTextColumn();
void log_cmd_SetTextColumn(double columns);
