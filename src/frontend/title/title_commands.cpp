// The title's script functions: the data loaders, the seen flags, modes and pages, the batches of
// items, the capture of the drawn title, the memory menu and the calls of a picture's script.
#include "frontend/title/title_commands.h"

#include <algorithm>
#include <array>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_draw.h"
#include "frontend/title/title_files.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_memory_menu.h"
#include "frontend/title/title_pages.h"
#include "frontend/title/title_process.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"
#include "script/protocol/script_stack.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/layer_creators.h"
#include "script/state/scene_state.h"
#include "tlib/rounding.h"
#include "tlib/sys/log.h"

namespace tovrane::frontend {
namespace {

// A width or precision past this cannot change the first 263 bytes of the output.
constexpr std::size_t kFieldLimit = 300;

// Building a std::string from a null pointer is undefined, so nil from the scripts has to be
// caught here.
std::string CommandText(const char* text) { return text ? std::string(text) : std::string(); }

std::u16string DataFilePath(const char* name) { return title_data_path(CommandText(name)); }

// The script of the title's pictures and the label every picture has.
constexpr char16_t kPictureScript[] = u"title_cg";
constexpr char kPictureDefaultLabel[] = "normal";
// The longest label a picture's first name gives.
constexpr std::size_t kPictureLabelLimit = 63;

// Hands the result back unchanged, so a loader can be wrapped in its return statement. The line
// goes in as an argument of "%s", so a percent sign in it would not be read as a conversion.
bool Logged(const bool result, const char* line) {
  if (!result) LogPrintfA("%s", line);
  return result;
}

// A run of digits read with saturation at kFieldLimit; its length.
std::size_t Digits(const std::string_view text, std::size_t at, std::size_t& value) {
  const std::size_t start = at;
  value = 0;
  // Limiting the value at each digit keeps the product small however long the run is: "9999" gives
  // 9, 99, 300, 300. The digits past the limit are still consumed, so the returned length covers
  // the whole run.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = std::min(kFieldLimit, value * 10 + static_cast<std::size_t>(text[at++] - '0'));
  return at - start;
}

// When `text` begins with a conversion of one 32-bit integer, its length and its form for the
// formatter with the width and precision bounded; else 0.
std::size_t IntegerConversion(const std::string_view text, std::string& bounded) {
  // The caller has already seen the "%" at index 0.
  std::size_t at = 1;
  bounded = "%";
  while (at < text.size() && std::string_view("-+ #0").find(text[at]) != std::string_view::npos) bounded += text[at++];
  std::size_t number = 0;
  // A leading zero was taken as a flag above, so "%03d" arrives here with width 3. Without digits
  // the length is 0 and no width is written.
  if (const std::size_t width = Digits(text, at, number)) {
    at += width;
    bounded += std::to_string(number);
  }
  // A point without digits counts as precision 0, as it does for printf, so "%.d" becomes "%.0d".
  if (at < text.size() && text[at] == '.') {
    ++at;
    at += Digits(text, at, number);
    bounded += "." + std::to_string(number);
  }
  // The first match wins, so "hh" must stand before "h". The size is skipped and not copied to
  // `bounded`, because the argument handed to the formatter is a 32-bit integer whatever the
  // pattern says.
  for (const std::string_view size : {"hh", "h", "l", "I32"}) {
    if (text.substr(at, size.size()) == size) {
      at += size.size();
      break;
    }
  }
  // Refusing other letters matters: a "%s" let through would make the formatter read the number as
  // a pointer. A pattern that ends in the middle of a conversion is refused too.
  if (at >= text.size() || std::string_view("diouxX").find(text[at]) == std::string_view::npos) return 0;
  bounded += text[at];
  // This is the length in the original text, which can differ from that of `bounded`.
  return at + 1;
}

}  // namespace

// Rebuilds the pattern so that it holds at most one live conversion, then formats it. With 7,
// "bg%03d_%d" becomes "bg%03d_%%d" and gives "bg007_%d". In "a%%d" the first sign is doubled and
// the second starts "%d", so the result is "a%7".
std::string format_title_file_name(const std::string_view pattern, const std::int32_t number) {
  std::string formatter_pattern;
  bool converted = false;
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern[at] != '%') {
      formatter_pattern += pattern[at++];
      continue;
    }
    std::string bounded;
    // Only one number is passed to the formatter, so after the first conversion the later ones
    // must be written as plain text.
    if (const std::size_t length = converted ? 0 : IntegerConversion(pattern.substr(at), bounded)) {
      formatter_pattern += bounded;
      converted = true;
      at += length;
    } else {
      formatter_pattern += "%%";
      ++at;
    }
  }
  // Without a conversion the original pattern is the name; the rebuilt one has its percent signs
  // doubled and was never formatted.
  std::string name = converted ? platform::Format(formatter_pattern.c_str(), number) : std::string(pattern);
  if (name.size() > kTitleFileNameLimit) name.resize(kTitleFileNameLimit);
  return name;
}

}  // namespace tovrane::frontend

using namespace tovrane::frontend;
using tovrane::truncate_to_int32;

bool title_cmd_load_scramble_code(const char* file) {
  return Logged(load_title_scramble_code(DataFilePath(file)), "Title: LoadScranbleCode error.");
}
bool title_cmd_load_names(const char* file) {
  return Logged(load_title_names(DataFilePath(file)), "Title: LoadName error.");
}
bool title_cmd_load_balloons(const char* file) {
  return Logged(load_title_balloons(DataFilePath(file)), "Title: LoadBalloon error.");
}
bool title_cmd_load_pages(const char* file) {
  return Logged(load_title_pages(DataFilePath(file)), "Title: LoadPage error.");
}
// Takes a number instead of a file name, and a failure is reported to the script without a log
// line from here.
bool title_cmd_load_flags(const double number) { return load_title_flags(truncate_to_int32(number)); }

bool title_cmd_check_flag(const char* name) { return FindFlag(CommandText(name)); }
bool title_cmd_set_full_comp(const bool save) { return SetFullCompFlag(save); }
bool title_cmd_check_full_comp() { return CheckFullCompFlag(); }
double title_cmd_get_flag_byte(const double entry) { return title_flag_byte(truncate_to_int32(entry)); }
// Only the low eight bits of the truncated value are passed on: 3.9 gives 3, 256 gives 0 and -1
// gives 255.
void title_cmd_set_flag_byte(const double entry, const double value) {
  set_title_flag_byte(truncate_to_int32(entry), static_cast<std::uint8_t>(truncate_to_int32(value)));
}

// Written straight into the shared page state with no range check here, unlike the page and the
// page count, which go through their own functions.
void title_cmd_set_mode(const double mode) { title_pages().mode = truncate_to_int32(mode); }
double title_cmd_get_mode() { return title_pages().mode; }
void title_cmd_set_page_max(const double count) { set_title_page_max(truncate_to_int32(count)); }
void title_cmd_set_page(const double page) { set_title_page(truncate_to_int32(page)); }
void title_cmd_back_page() { step_title_page(-1); }
void title_cmd_next_page() { step_title_page(1); }
double title_cmd_get_page() { return title_page(); }

void title_cmd_init() { create_title_data(); }
// Does nothing while there is no title data.
void title_cmd_init_mouse() {
  if (CTitleData* data = title_data()) reset_title_pointer(*data);
}
// Opens the batch that title_cmd_add_items fills and title_cmd_end_items closes.
void title_cmd_begin_items() { begin_title_item_batch(); }
// A negative number means that both names are taken as they stand, percent signs included. The
// test is on the truncated number, so -0.5 counts as 0 and is filled in, while 4 turns "item%02d"
// into "item04".
bool title_cmd_add_items(const char* layout, const double number, const char* extra) {
  const std::int32_t n = truncate_to_int32(number);
  const std::string layout_name = n < 0 ? CommandText(layout) : format_title_file_name(CommandText(layout), n);
  const std::string anim_name = n < 0 ? CommandText(extra) : format_title_file_name(CommandText(extra), n);
  return Logged(add_title_items(layout_name, anim_name), "Title: AddItem error.");
}
void title_cmd_end_items() { end_title_item_batch(); }

void title_cmd_capture() {
  // The scripts run between frames: the drawing gets a scene of its own, ended before the copy.
  {
    const tovrane::scoped_scene_t scene;
    // This sets the render target, viewport and item states itself, so only the scene has to be
    // open before it.
    draw_title_items();
  }
  const std::u16string name = u"title";
  tovrane::script::create_capture_layer(&name, nullptr, 1.0f, 0);
}

void title_cmd_capture_visual(double) {}

// Calls the picture script at the label named like the item's first picture, or at the default
// label when there is none. Only the item number is used; the three texts are accepted and
// ignored.
void title_cmd_call_visual(const double item, const char*, const char*, const char*) {
  const std::int32_t index = truncate_to_int32(item);
  const TitleFlagState& flags = title_flags();
  if (index < 0 || static_cast<std::size_t>(index) >= flags.names.size()) return;
  // Closed as soon as the item is known to exist, so the balloon goes even when the script below
  // lacks its label and no call follows.
  close_title_balloon();
  const std::u16string path = tovrane::script::ScriptPath(kPictureScript);
  if (!tovrane::script::IsExistLabel(&path, kPictureDefaultLabel)) return;
  const std::string& entry = flags.names[static_cast<std::size_t>(index)];
  // Without a "+", find returns npos and the label limit decides the length. "cg01+cg02" gives
  // "cg01", and an entry that begins with "+" gives an empty name, which is not looked up.
  const std::string first = entry.substr(0, std::min(entry.find('+'), kPictureLabelLimit));
  const bool own_label = !first.empty() && tovrane::script::IsExistLabel(&path, first);
  tovrane::script::call_script_label(kPictureScript, own_label ? first : std::string(kPictureDefaultLabel));
}

// Opens the memory menu for an item with up to eight lines of text.
void title_cmd_me_menu(const double item, const char* line1, const char* line2, const char* line3, const char* line4,
                       const char* line5, const char* line6, const char* line7, const char* line8) {
  const char* const texts[kMeMenuLines] = {line1, line2, line3, line4, line5, line6, line7, line8};
  std::array<std::u16string, kMeMenuLines> wide;
  std::array<const char16_t*, kMeMenuLines> labels{};
  for (std::size_t k = 0; k < kMeMenuLines; ++k) {
    // A nil or empty line leaves a null label in its own place, so the lines after it keep their
    // positions: the third text stays at index 2 even when the second is missing.
    if (!texts[k] || !*texts[k]) continue;
    wide[k] = platform::Utf8ToUtf16(texts[k]);
    // Points into `wide`, so the labels are valid only until this function returns. The array has
    // a fixed size and never moves its strings.
    labels[k] = wide[k].c_str();
  }
  // A negative item turns into a large unsigned number, -1 into 4294967295, so a single comparison
  // against the number of entries is enough to refuse it.
  open_me_menu(static_cast<std::uint32_t>(truncate_to_int32(item)), labels);
}

// Here the picture's own name is the script to call, not the shared picture script. The number
// picks one name, counted from 0, out of the entry of the item the memory menu belongs to.
void title_cmd_me_call(const double picture, const char* label) {
  const std::uint32_t entry = me_item();
  const TitleFlagState& flags = title_flags();
  if (entry >= flags.names.size()) return;
  // These are views into the entry's text, so the entry must stay unchanged until the chosen name
  // is copied below.
  const std::vector<std::string_view> names = split_title_names(flags.names[entry]);
  const std::int32_t position = truncate_to_int32(picture);
  if (position < 0 || static_cast<std::size_t>(position) >= names.size()) return;
  close_title_balloon();
  const std::u16string script = platform::Utf8ToUtf16(std::string(names[static_cast<std::size_t>(position)]));
  tovrane::script::call_script_label(script.c_str(), CommandText(label));
}

void title_cmd_exec() { exec_title_process(); }
void title_cmd_exit() {
  // Only leaves a request, so the script that calls this is not cut off by the end of the title
  // process.
  if (CTitleData* data = title_data()) data->exit_requested = true;
}
void title_cmd_active_mouse() { activate_title_mouse(); }
void title_cmd_interrupt_skip() { tovrane::script::scene_state().skip_stop = true; }
