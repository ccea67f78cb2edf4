// The shell's holder of the newest text-input request and the posting of a new one.
#include "app/input/text_input.h"

#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"

namespace tovrane {

std::shared_ptr<INPUTTEXTINFO>& CurrentTextInput() {
  static std::shared_ptr<INPUTTEXTINFO> current;
  return current;
}

std::shared_ptr<INPUTTEXTINFO> make_shared_INPUTTEXTINFO(std::u16string prompt, std::u16string text) {
  std::shared_ptr<INPUTTEXTINFO>& current = CurrentTextInput();
  if (current && current->state == INPUTTEXTINFO::Posted) current->state = INPUTTEXTINFO::Superseded;
  auto request = std::make_shared<INPUTTEXTINFO>();
  request->prompt = std::move(prompt);
  request->text = std::move(text);
  current = request;
  PostMessageW(ShellGlobals().MainWindow, WM_INPUT_TEXT_REQUEST, 0, reinterpret_cast<LPARAM>(&current));
  return request;
}

}  // namespace tovrane
