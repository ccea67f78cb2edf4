// The bodies behind the scripts' web functions: the information server's request
// (`_RequestGameServer`, answered through the shell) and the encoders of request texts
// (`_EncodeBase64`, `_UrlEncode`). Each answer lives in a buffer of its own until the next call.
#pragma once

const char* web_cmd_RequestGameServer(const char* path, const char* query);
const char* web_cmd_EncodeBase64(const char* text, bool escape);
const char* web_cmd_UrlEncode(const char* text);
