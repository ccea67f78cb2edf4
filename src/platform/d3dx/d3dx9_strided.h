// Internal to the D3DX maths: records of a strided array, `stride` bytes apart.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

namespace platform::d3dx {

template <typename T>
T* StridedAt(T* base, UINT stride, UINT i) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(base) + static_cast<std::size_t>(stride) * i);
}

template <typename T>
const T* StridedAt(const T* base, UINT stride, UINT i) {
  return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(base) + static_cast<std::size_t>(stride) * i);
}

}  // namespace platform::d3dx
