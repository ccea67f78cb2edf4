// The framed menus' per-frame calls and the main window's messages.
#include "gui/framed_menu_frame.h"

#include "gui/framed/framed_menu.h"

namespace tovrane::gui {

void StartFramedMenus() {
  CMenu::SetDefaultFramePictures(u"frame.png");
  CMenu::SetDefaultFont(CMenu::InterfaceFont());
}

void AdvanceFramedMenus(const double seconds) { CMenu::AdvanceCurrent(seconds); }
void DrawFramedMenus() { CMenu::DrawAll(); }
void TrackFramedMenuHover(const int x, const int y) { CMenu::TrackHover(x, y); }
void ReleaseFramedMenuTextures() { CMenu::ReleaseFrameTextures(); }

}  // namespace tovrane::gui
