// The bodies behind the voice commands of the scripts (`_playvoice` to `_stopbackvoice`): the
// binding hands over UTF-8 text (null for nil) and numbers as doubles; each body converts them
// and calls the voice services.
#pragma once

bool voice_cmd_playvoice(const char* name, bool force);
void voice_cmd_stopvoice();
double voice_cmd_getvoicetime(const char* name);
double voice_cmd_getvoicevolume(const char* name);
bool voice_cmd_is_onceplayvoice(const char* name);
void voice_cmd_fadevoice(double percent, double seconds);
void voice_cmd_backvoice(double channel, bool unused1, bool unused2, const char* n1, double v1, const char* n2,
                         double v2, const char* n3, double v3, const char* n4, double v4, const char* n5, double v5,
                         const char* n6, double v6, const char* n7, double v7, const char* n8, double v8,
                         const char* n9, double v9, const char* n10, double v10);
void voice_cmd_stopbackvoice(double channel);
