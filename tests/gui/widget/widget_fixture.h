// The engine widgets' test environment: the menu toolkit's (program folder, window, software
// device), an image table and pictures written in code, and one draw of a node with blending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/node/draw_node.h"
#include "gui/menu2_fixture.h"
#include "support/fld_writer.h"

namespace widget_test {

// One row of the image table.
struct image_row_t {
  std::int32_t id;
  float offset_x, offset_y;
  float left, top, right, bottom;
  std::string file;
};

class WidgetTest : public menu2_test::Menu2Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "data\btImage.dat" from the rows (sorted by the table itself).
  void WriteImageTable(const std::vector<image_row_t>& rows);
  // Writes a picture of the given pixels (0xAARRGGBB rows) to the program folder.
  void WritePicture(const std::string& relative, int width, int height, const std::vector<std::uint32_t>& pixels);
  // A state without transform, snapping, at alpha 1.
  static tovrane::draw::state_t PlainState();
  // Clears the back buffer to `background` and draws the nodes in order with alpha blending.
  void DrawNodes(const std::vector<tovrane::draw::node_t*>& nodes, const tovrane::draw::state_t& state,
                 D3DCOLOR background = 0xFF000000);
  // The back buffer's pixel (0xAARRGGBB).
  std::uint32_t Pixel(int x, int y);
};

}  // namespace widget_test
