// The two draw nodes every scene core keeps: the letterbox, which blacks out the margins
// around the logical screen last of all, and the transform restore, which puts the default
// world transform back early in every draw.
#pragma once

#include "core/node/draw_node.h"
#include "core/node/suicider.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::core {

class letterbox_t : public draw::node_t, public suicider::node_t {
 public:
  // Bars of the client area outside the logical-screen rectangle: left and right when the
  // rectangle starts at x 1 or more, else top and bottom when it starts at y 1 or more, else none.
  letterbox_t(const RECT& screen, int client_width, int client_height);
  void draw(const draw::state_t& state) override;

  D3DRECT bars[2];
};

class restore_t : public draw::node_t, public suicider::node_t {
 public:
  restore_t() : draw::node_t(1, 1.0f) {}
  void draw(const draw::state_t& state) override;
};

}  // namespace tovrane::core
