// keycfg: shows and changes the key configuration of the game's user folder (user file 910), as
// the camp's key menu does.
//   keycfg list                     each command's keyboard and pad key texts
//   keycfg check COMMAND KEY        the keyboard check: its status and the commands bound to KEY
//   keycfg bind COMMAND KEY         binds a keyboard key (a name such as "F" or "Space", or a
//                                   virtual-key code of two or more digits); the commands of its
//                                   scope holding it lose it
//   keycfg bind-pad COMMAND BUTTON  binds a pad button (0-126) the same way
//   keycfg defaults                 restores the default bindings
// Changes are saved at once. Exit codes: 0 done, 1 refused or not saved, 2 bad arguments.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "number_arguments.h"
#include "data/config/key_config.h"
#include "data/engine_strings.h"
#include "device/input/input_state.h"
#include "platform/kernel/format.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/product.h"

namespace {

using number_arguments::parse_number;

using tovrane::data::KEYCFG;

constexpr int kKeyboard = 1;
constexpr int kPad = 2;
// The commands in the order the key menu shows them.
constexpr int kMenuOrder[] = {2, 3, 4, 51, 50, 53, 52, 54, 57, 56, 55, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                              100, 101, 102, 103, 104, 105, 106, 107, 108, 109};

int Usage() {
  std::fputs("usage: keycfg [list | check COMMAND KEY | bind COMMAND KEY | bind-pad COMMAND BUTTON | defaults]\n",
             stderr);
  return 2;
}

bool IsCommand(const int command) {
  return (command >= 1 && command <= 14) || (command >= 50 && command <= 57) || (command >= 100 && command <= 109);
}

std::u16string Folded(const std::u16string& text) {
  std::u16string out = tovrane::data::without_white_space(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

// A key by its display name (case and white space ignored) or its code; -1 when unknown.
int ParseKey(const std::string& text) {
  int code = 0;
  if (parse_number(text, code) && text.size() > 1) return code >= 0 && code <= 255 ? code : -1;
  const std::u16string wanted = Folded(std::u16string(text.begin(), text.end()));
  for (int vk = 1; vk < 256; ++vk) {
    if (Folded(tovrane::DIApplication::GetKeyNameByVk(static_cast<UINT>(vk))) == wanted) return vk;
  }
  return -1;
}

std::string Text(const KEYCFG& config, const int kind, const int command) {
  const std::string text = tovrane::data::to_utf8(config.key_text(kind, command));
  return text.empty() ? "-" : text;
}

std::string Commands(const std::vector<std::int32_t>& list) {
  std::string out;
  for (const std::int32_t command : list) out += (out.empty() ? "" : " ") + std::to_string(command);
  return out.empty() ? "none" : out;
}

void Unbind(KEYCFG& config, const int kind, const int command) {
  if (kind == kKeyboard) config.set_command_key(command, 0);
  else config.set_command_button(command, -1);
}

int List(const KEYCFG& config) {
  for (const int command : kMenuOrder) {
    std::printf("%3d  keyboard: %s", command, Text(config, kKeyboard, command).c_str());
    if (command < 50) std::printf("  pad: %s", Text(config, kPad, command).c_str());
    std::printf("\n");
  }
  return 0;
}

int Save(KEYCFG& config, const int command) {
  config.rebuild_overlaps();
  if (!config.save()) {
    std::fputs("keycfg: the configuration could not be saved\n", stderr);
    return 1;
  }
  std::printf("%d keyboard: %s  pad: %s\n", command, Text(config, kKeyboard, command).c_str(),
              command < 50 ? Text(config, kPad, command).c_str() : "-");
  return 0;
}

int Bind(KEYCFG& config, const int command, const int key) {
  KEYCFG::check_result_t check = config.check_key(command, key);
  if (check.status != 1) {
    std::printf("refused: status %d\n", check.status);
    return 1;
  }
  for (const std::int32_t other : check.commands) Unbind(config, kKeyboard, other);
  if (!check.commands.empty()) std::printf("moved from: %s\n", Commands(check.commands).c_str());
  config.set_command_key(command, static_cast<std::uint8_t>(key));
  return Save(config, command);
}

int BindPad(KEYCFG& config, const int command, const int button) {
  if (command >= 50 && command <= 57) {
    std::puts("refused: direction commands have no pad button");
    return 1;
  }
  std::vector<std::int32_t> others;
  config.conflicts(others, kPad, command, button + 1);
  for (const std::int32_t other : others) Unbind(config, kPad, other);
  if (!others.empty()) std::printf("moved from: %s\n", Commands(others).c_str());
  config.set_command_button(command, button);
  return Save(config, command);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help") return args.empty() ? Usage() : (Usage(), 0);
  const std::u16string user_folder = platform::Format(u"%s\\%s", MakerFolder, ProductIdentifier);
  InitFileSystem(user_folder.c_str(), u"");
  KEYCFG& config = KEYCFG::instance();
  const std::string& verb = args[0];
  if (verb == "list" && args.size() == 1) return List(config);
  if (verb == "defaults" && args.size() == 1) {
    config = KEYCFG::defaults();
    if (!config.save()) return 1;
    std::puts("defaults restored");
    return 0;
  }
  int command = 0;
  if (args.size() != 3 || !parse_number(args[1], command) || !IsCommand(command)) return Usage();
  if (verb == "check" || verb == "bind") {
    const int key = ParseKey(args[2]);
    if (key < 0) {
      std::fprintf(stderr, "keycfg: unknown key \"%s\"\n", args[2].c_str());
      return 2;
    }
    if (verb == "bind") return Bind(config, command, key);
    const KEYCFG::check_result_t check = config.check_key(command, key);
    std::printf("status %d  conflicts: %s\n", check.status, Commands(check.commands).c_str());
    return 0;
  }
  int button = 0;
  if (verb == "bind-pad" && parse_number(args[2], button) && button >= 0 && button <= 126) return BindPad(config, command, button);
  return Usage();
}
