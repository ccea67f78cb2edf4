// The user icon commands and the accessors of `USERICONINF`.
#include "script/bindings/user_icon_commands.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "device/fonts/d3d_font.h"
#include "device/fonts/user_icon.h"
#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "script/bindings/command_texts.h"
#include "script/bindings/owned_box.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"
#include "tlib/sys/locks.h"

namespace {

using tovrane::script::command_texts::kPictureFileKind;

// Counts only objects made through the class's own `new`; a plain value, such as the one
// `user_icon_cmd_info` returns, is not included.
std::atomic<int> live_infos{0};

// The `USERICONINF` at position 1, or the tolua++ error for the field.
USERICONINF& Self(lua_State* const state, const char* const type, const char* const field) {
  tolua_Error error;
  void* const self = tolua_isusertype(state, 1, type, 0, &error) ? tolua_tousertype(state, 1, nullptr) : nullptr;
  // `luaL_error` does not return, so the dereference below is reached only with a valid pointer.
  if (!self) luaL_error(state, "invalid 'self' in accessing variable '%s'", field);
  return *static_cast<USERICONINF*>(self);
}

int GetField(lua_State* const state, std::int32_t USERICONINF::*const member, const char* const field) {
  // Asking for the const type accepts both const and plain objects, as tolua++ registers the const
  // form as a base of the plain one.
  tolua_pushnumber(state, Self(state, "const USERICONINF", field).*member);
  return 1;
}

int SetField(lua_State* const state, std::int32_t USERICONINF::*const member, const char* const field) {
  // The plain type is required here, so a const object is refused. This check comes before the one
  // on the value, so a bad `self` is the error reported when both are wrong.
  USERICONINF& self = Self(state, "USERICONINF", field);
  tolua_Error error;
  // The "#v" prefix makes `tolua_error` add the actual and expected types from `error`, and the
  // call does not return. Lua's number test also accepts strings that convert, such as "12".
  if (!tolua_isnumber(state, 2, 0, &error)) tolua_error(state, "#vinvalid type in variable assignment.", &error);
  self.*member = tovrane::truncate_to_int32(tolua_tonumber(state, 2, 0));
  return 0;
}

}  // namespace

void* USERICONINF::operator new(const std::size_t bytes) {
  void* const object = ::operator new(bytes);
  // Counted after the allocation, so one that throws leaves the count unchanged.
  ++live_infos;
  return object;
}

void USERICONINF::operator delete(void* const object) noexcept {
  // Deleting null is allowed and must not lower the count.
  if (!object) return;
  --live_infos;
  ::operator delete(object);
}

lua_Object user_icon_cmd_load(lua_State* const state, const char* const path, const double div_x, const double div_y,
                              const double size) {
  std::u16string file = tovrane::script::command_texts::Wide(path);
  std::int32_t held = 0;
  if (file.empty()) {
    D3DFont::ReleaseUserIcon();
  } else {
    // Only a relative path is completed with the picture folder; an absolute one is used as given.
    if (PathIsRelativeW(file.c_str())) {
      const LPCWSTR completed = CreateFileName(ResourceFileNames, kPictureFileKind, file.c_str());
      // A name that cannot be completed becomes an empty path but still goes to `LoadUserIcon`, so
      // the cell numbers are stored even though no picture loads.
      file = completed ? completed : u"";
    }
    held = D3DFont::LoadUserIcon(file.c_str(), tovrane::truncate_to_int32(div_x), tovrane::truncate_to_int32(div_y),
                                 tovrane::truncate_to_int32(size))
               ? 1
               : 0;
  }
  return tovrane::script::push_owned_box(state, &held, sizeof held, "BOOL");
}

void user_icon_cmd_release() { D3DFont::ReleaseUserIcon(); }

const char* user_icon_cmd_path() {
  std::u16string path;
  {
    // The lock covers only the copy of the path; the conversion to UTF-8 works on that copy after
    // the lock is released.
    scoped_lock_t hold(D3DFont::Lock());
    path = device_fonts::GlobalUserIcon().path;
  }
  // Static so that the returned pointer outlives the call. The next call overwrites the text, so
  // copy it before then.
  static std::string text;
  text = platform::Utf16ToUtf8(path);
  return text.c_str();
}

USERICONINF user_icon_cmd_info() {
  USERICONINF info;
  // Held for all three reads, so the numbers belong to one state of the icon and not to two
  // different loads.
  scoped_lock_t hold(D3DFont::Lock());
  const D3DFont_UserIcon& icon = device_fonts::GlobalUserIcon();
  info.div_x = icon.columns;
  info.div_y = icon.rows;
  info.size = icon.size;
  return info;
}

// The member pointer picks the field and the string only names it in error texts, so the two must
// be kept in step in each of these accessors.
int tolua_get_USERICONINF_div_x(lua_State* const state) { return GetField(state, &USERICONINF::div_x, "div_x"); }
int tolua_set_USERICONINF_div_x(lua_State* const state) { return SetField(state, &USERICONINF::div_x, "div_x"); }
int tolua_get_USERICONINF_div_y(lua_State* const state) { return GetField(state, &USERICONINF::div_y, "div_y"); }
int tolua_set_USERICONINF_div_y(lua_State* const state) { return SetField(state, &USERICONINF::div_y, "div_y"); }
int tolua_get_USERICONINF_size(lua_State* const state) { return GetField(state, &USERICONINF::size, "size"); }
int tolua_set_USERICONINF_size(lua_State* const state) { return SetField(state, &USERICONINF::size, "size"); }

namespace tovrane::script::test {
int LiveUserIconInfos() { return live_infos.load(); }
}  // namespace tovrane::script::test
