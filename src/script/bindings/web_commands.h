// The bodies behind the scripts' web functions: the information server's request
// (`_RequestGameServer`) and the update check (`CheckUpdate`), both answered through the shell,
// and the encoders of request texts (`_EncodeBase64`, `_UrlEncode`), and the web-service login's state (`IsLogin`,
// `_GetLoginParam`). Each answer lives in a buffer of its own until the next call.
#pragma once

const char* web_cmd_RequestGameServer(const char* path, const char* query);
bool web_cmd_CheckUpdate();
const char* web_cmd_EncodeBase64(const char* text, bool escape);
const char* web_cmd_UrlEncode(const char* text);
// Whether the network is allowed and the last login succeeded.
bool web_cmd_IsLogin();
// The value of the login reply's next entry of that key (case ignored); null continues after
// the previous match. Empty when none matches.
const char* web_cmd_GetLoginParam(const char* key);
