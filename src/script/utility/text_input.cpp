// _input_text and _inputed_text: a text-input dialog requested from a script and its result.
// The main window shows the dialog when it takes the posted request; the script keeps its own
// reference to the request and takes the result from it once.
#include <memory>
#include <string>

#include "app/input/text_input.h"
#include "device/input/input_state.h"
#include "platform/kernel/strings.h"
#include "platform/windows/messages.h"
#include "platform/windows/window_ansi.h"
#include "script/utility/utility_functions.h"

namespace tovrane::script {
namespace {

// The script-side holder of the newest request.
std::shared_ptr<INPUTTEXTINFO>& ScriptTextInput() {
  static std::shared_ptr<INPUTTEXTINFO> request;
  return request;
}

std::u16string WideArgument(lua_State* state, const int index) {
  std::size_t length = 0;
  const char* text = lua_type(state, index) == LUA_TNIL ? nullptr : lua_tolstring(state, index, &length);
  return text ? platform::Utf8ToUtf16(std::string_view(text, length)) : std::u16string();
}

// Keys typed before the request must not reach the dialog or the game after it.
void DropPendingKeyboardMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
  }
  if (DIApplication* input = DIApplication::Instance()) input->Update(false);
}

}  // namespace

int input_text(lua_State* state) {
  std::u16string prompt = WideArgument(state, 1);
  std::u16string text = WideArgument(state, 2);
  lua_settop(state, 0);
  DropPendingKeyboardMessages();
  ScriptTextInput() = make_shared_INPUTTEXTINFO(std::move(prompt), std::move(text));
  return 0;
}

int inputed_text(lua_State* state) {
  lua_settop(state, 0);
  const std::shared_ptr<INPUTTEXTINFO> request = std::move(ScriptTextInput());
  ScriptTextInput().reset();
  if (!request) {
    lua_pushinteger(state, -2);
    return 1;
  }
  lua_pushinteger(state, request->done ? 1 : 0);
  const std::string text = platform::Utf16ToUtf8(request->text);
  lua_pushlstring(state, text.data(), text.size());
  return 2;
}

}  // namespace tovrane::script
