/*
 * Holds the overlay effects' viewport and world matrix as function-local statics, made on first
 * use and returned by reference.
 */
#include "battle/hud/overlay_space.h"

namespace tovrane::Interface {

D3DVIEWPORT9& overlay_viewport() {
  static D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  return viewport;
}

D3DXMATRIX& overlay_world() {
  static D3DXMATRIX world = [] {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
  }();
  return world;
}

}  // namespace tovrane::Interface
