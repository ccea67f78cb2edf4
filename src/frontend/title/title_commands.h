// The bodies behind the title's script functions: texts arrive as UTF-8 (nil as empty) and
// numbers as doubles, cut toward zero to 32-bit integers here; failed loads write their log line.
// Also the capture of the drawn title, the memory menu and the calls of a picture's script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The package's open function (generated from title_commands.pkg).
int tolua_title_open(struct lua_State* state);

bool title_cmd_load_scramble_code(const char* file);
bool title_cmd_load_names(const char* file);
bool title_cmd_load_balloons(const char* file);
bool title_cmd_load_pages(const char* file);
bool title_cmd_load_flags(double number);
bool title_cmd_check_flag(const char* name);
bool title_cmd_set_full_comp(bool save);
bool title_cmd_check_full_comp();
double title_cmd_get_flag_byte(double entry);
void title_cmd_set_flag_byte(double entry, double value);
void title_cmd_set_mode(double mode);
double title_cmd_get_mode();
void title_cmd_set_page_max(double count);
void title_cmd_set_page(double page);
void title_cmd_back_page();
void title_cmd_next_page();
double title_cmd_get_page();
void title_cmd_init();
void title_cmd_init_mouse();
void title_cmd_begin_items();
bool title_cmd_add_items(const char* layout, double number, const char* extra);
void title_cmd_end_items();
void title_cmd_capture();
void title_cmd_capture_visual(double number);
void title_cmd_call_visual(double item, const char* second, const char* third, const char* fourth);
void title_cmd_me_menu(double item, const char* line1, const char* line2, const char* line3, const char* line4,
                       const char* line5, const char* line6, const char* line7, const char* line8);
void title_cmd_me_call(double picture, const char* label);
// The title process: started, ended at its next advance, woken; and the story's jump ahead stopped.
void title_cmd_exec();
void title_cmd_exit();
void title_cmd_active_mouse();
void title_cmd_interrupt_skip();

namespace tovrane::frontend {

// The layout and animation file name of `_AddTitleItem`: the pattern's first integer conversion
// ("%d", "%03d", "%x" ...) filled with the number, every other "%" standing for itself; at most
// 263 bytes.
inline constexpr std::size_t kTitleFileNameLimit = 263;
std::string format_title_file_name(std::string_view pattern, std::int32_t number);

}  // namespace tovrane::frontend
