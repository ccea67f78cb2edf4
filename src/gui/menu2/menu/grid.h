// A pair of grid coordinates: column and row.
#pragma once

namespace menu2 {

template <class X, class Y>
struct GridT {
  X x;
  Y y;
  bool operator==(const GridT&) const = default;
};

}  // namespace menu2
