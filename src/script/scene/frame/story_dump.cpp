// The story state dump.
#include "script/scene/frame/story_dump.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "gui/framed/framed_menu.h"
#include "platform/kernel/codepage.h"
#include "script/engine/script_engine.h"
#include "script/message/message_log.h"
#include "script/save/save_game.h"
#include "script/save/save_image.h"
#include "script/scene/frame/system_flags.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

constexpr char16_t kSeparator[] = u"--------------------------------------------";
constexpr std::size_t kIndentRoom = 4096;  // characters, the terminator included

// A fixed text field up to its first NUL (or whole).
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
  return std::string(field.data(), std::find(field.begin(), field.end(), '\0'));
}

// The UTF-8 field as wide text; empty when it is not well-formed.
std::u16string FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0);
  if (count <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                          count) != count)
    return {};
  return wide;
}

void WriteHeader(const save_header_t& header) {
  LogPrintfW(u"AutoSave   : %s", save_header_title(header).c_str());
  WriteLog(kSeparator, true);
  LogPrintfA("size       : %u", header.size);
  LogPrintfA("version    : %u", header.format);
  LogPrintfA("ProductVer : %u.%u.%u", header.version >> 24, (header.version >> 16) & 0xFFu, header.version & 0xFFFFu);
  LogPrintfA("ProductName: %s", FieldText(header.product).c_str());
  LogPrintfW(u"filename   : %s", FromUtf8(FieldText(header.script)).c_str());
  LogPrintfA("label      : %s", FieldText(header.label).c_str());
}

void WriteFlags() {
  WriteLogA(CP_UTF8, "Flags      :", false);
  // 9, 10 and 15 live in the settings and have no row; 26 is the trace switch itself, on
  // whenever this is written, so it would only repeat itself.
  for (int number = 0; number < kSystemFlagNumbers; ++number) {
    if (number == 9 || number == 10 || number == 15 || number == 26) continue;
    const char* const name = system_flag_name(number);
    if (!name || !*name || !get_system_flag(number)) continue;
    WriteLogA(CP_UTF8, (std::string(" ") + name).c_str(), false);
  }
  if (scene_state().fast_forward) WriteLogA(CP_UTF8, " Loading", false);
  WriteLog(u"", true);
  WriteLog(u"", true);
}

// Bottom first, each line two spaces deeper; the k-th "Script" process shows the k-th script
// from the bottom of the script stack.
void WriteProcessTree(const std::vector<ScriptFrame>& scripts) {
  std::string indent;
  std::size_t k = 0;
  for (const CProcess* const process : ProcessStack()) {
    if (!process) continue;
    if (process->name == "Script") {
      const ScriptFrame* const frame = k < scripts.size() ? &scripts[k] : nullptr;
      ++k;
      const std::u16string file = frame ? frame->name : u"";
      const std::string label = frame ? frame->label : "";
      LogPrintfW(u"%S|- %S \"%s\" [%S]", indent.c_str(), process->name.c_str(), file.c_str(), label.c_str());
    } else {
      LogPrintfA("%s|- %s", indent.c_str(), process->name.c_str());
    }
    if (indent.size() + 2 < kIndentRoom) indent += "  ";
  }
}

void WriteMenu() {
  CMenu* const menu = CMenu::Current();
  if (!menu) return;
  LogPrintfA("<select>");
  for (const auto& item : menu->items) WriteLog(item ? item->text.c_str() : u"", true);
}

}  // namespace

void dump_story_state() {
  if (!GetLogSwitch()) return;
  WriteHeader(global_save_image(kRegularImage).header);
  WriteFlags();
  const ScriptEngine* const engine = GetScriptEngine();
  static const std::vector<ScriptFrame> kNoScripts;
  const std::vector<ScriptFrame>& scripts = engine ? engine->stack : kNoScripts;
  LogPrintfA("ProcessStack: %d", static_cast<int>(ProcessStack().size()));
  LogPrintfA("ScriptStack: %d", static_cast<int>(scripts.size()));
  WriteLog(kSeparator, true);
  WriteProcessTree(scripts);
  LogPrintfA("");
  LogPrintfA("ScreenInfo");
  WriteLog(kSeparator, true);
  log_dump();
  WriteMenu();
  LogPrintfA("");
}

}  // namespace tovrane::script
