// Checked reading of a data object's member bytes (as ID3DXFileData::Lock presents them): every
// read fails once the bytes run out, and counts can be checked against what is left before
// anything is sized from them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/kernel/types.h"

namespace platform::xfile {

class MemberBytes {
 public:
  MemberBytes(const void* data, const std::size_t size) : at_(static_cast<const BYTE*>(data)), left_(size) {}

  bool Dword(DWORD& value) { return Copy(&value, 4); }
  bool Word(WORD& value) { return Copy(&value, 2); }
  bool Float(float& value) { return Copy(&value, 4); }
  bool Floats(float* values, const std::size_t count) { return Copy(values, count * 4); }
  // A NUL-terminated string; the view excludes the NUL.
  bool String(std::string_view& value) {
    const void* const nul = left_ ? std::memchr(at_, 0, left_) : nullptr;
    if (!nul) return false;
    const std::size_t length = static_cast<std::size_t>(static_cast<const BYTE*>(nul) - at_);
    value = std::string_view(reinterpret_cast<const char*>(at_), length);
    at_ += length + 1;
    left_ -= length + 1;
    return true;
  }
  // Whether `count` items of at least `bytes` bytes each can still follow.
  bool Holds(const std::size_t count, const std::size_t bytes) const { return count <= left_ / bytes; }
  std::size_t left() const { return left_; }

 private:
  bool Copy(void* out, const std::size_t bytes) {
    if (bytes > left_) return false;
    if (bytes == 0) return true;  // an empty array's data pointer may be null
    std::memcpy(out, at_, bytes);
    at_ += bytes;
    left_ -= bytes;
    return true;
  }

  const BYTE* at_;
  std::size_t left_;
};

}  // namespace platform::xfile
