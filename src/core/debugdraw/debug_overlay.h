// The debug overlay every scene core owns: a translucent panel at the bottom of the view with
// lines of text from the scene's suppliers (the 3D part's camera, the battle's own lines).
// Hidden at start; holding the Application key and typing "debugdraw" shows or hides it, and
// while it is shown a node's key letter followed by "visible" (t for the text panel) shows or
// hides that node. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/node/draw_node.h"
#include "core/node/inputter.h"
#include "tlib/noncopyable.h"
#include "tlib/text/basic_string.h"

class D3DFont;

namespace tovrane::debugdraw {

// A part of the overlay that can be shown and hidden.
class node_t : noncopyable {
 public:
  explicit node_t(const bool own_visible = false) : own_visible(own_visible) {}
  virtual ~node_t() = default;
  virtual void show() {}
  virtual void hide() {}

  bool shown = false;  // show or hide was last called with true
  bool own_visible;    // the node's own switch; it shows while the overlay is visible too
};

// A source of overlay text.
class supplier_t : noncopyable {
 public:
  virtual ~supplier_t() = default;
  // Line `index` (0-based), or null when the supplier has no such line.
  virtual const char16_t* text(std::int32_t index) = 0;
};

// The text panel: shown, it is drawn in the scene's draw list; it collects its suppliers'
// lines every frame and draws them in green from the bottom up over a half-transparent box.
class text_draw_t : public node_t, public draw::node_t, public std::enable_shared_from_this<text_draw_t> {
 public:
  struct box_vertex_t {
    float x, y, z, rhw;
    std::uint32_t color;
  };

  explicit text_draw_t(std::weak_ptr<draw::container_t> draw_list);
  ~text_draw_t() override;

  void show() override;
  void hide() override;
  void draw(const draw::state_t& state) override;
  // Appends a supplier (held weakly), dropping expired ones first.
  void add_supplier(const std::weak_ptr<supplier_t>& supplier);

  // Screen pixels of the last drawn text block.
  std::int32_t panel_height() const { return panel_height_; }
  // The lines of the last draw, in collection order.
  const std::vector<const char16_t*>& lines() const { return lines_; }

 private:
  void collect_lines();
  void draw_box(std::size_t line_count);
  bool ensure_font();
  void drop_font();

  std::weak_ptr<draw::container_t> draw_list_;
  std::int32_t panel_height_ = 0;
  std::vector<std::weak_ptr<supplier_t>> suppliers_;
  std::vector<const char16_t*> lines_;
  box_vertex_t box_[4];
  D3DFont* font_ = nullptr;  // one reference while held
};

// The overlay's input node: it watches the typed text while the Application key is held.
class implement_t : public inputter::node_t {  // noncopyable through the node
 public:
  implement_t(const std::shared_ptr<draw::container_t>& draw_list);
  void input(const inputter::state_t& state) override;

  std::shared_ptr<text_draw_t> text;
  std::map<char, std::weak_ptr<debugdraw::node_t>> nodes;  // the text panel under 't'
  bool visible = false;

 private:
  void update_shown(debugdraw::node_t& node) const;
  void toggle_overlay();
  void toggle_node();
};

// The scene's handle on its overlay.
class debug_t : noncopyable {
 public:
  // Builds the overlay over the scene's lists and registers its input node.
  debug_t(const std::shared_ptr<draw::container_t>& draw_list, inputter::container_t& input_list);

  // A one-line supplier whose line is what `write` puts into a buffer; the line goes when the
  // returned handle is released. An empty function registers nothing.
  std::shared_ptr<void> raw_push(std::function<void(wstring_t&)> write);
  void add_supplier(const std::weak_ptr<supplier_t>& supplier);
  // The Application key is held and the text panel is shown.
  bool is_text_shown() const;

  const std::shared_ptr<implement_t>& implement() const { return implement_; }

 private:
  std::shared_ptr<implement_t> implement_;
};

}  // namespace tovrane::debugdraw
