// The face picture of the current message window: a small portrait at the left or right edge of
// the visual area, standing on the window's face base line, that slides out past the edge and
// fades with the window's show and hide fade. Main thread only.
#pragma once

#include <string>

namespace tovrane {
class D3DPlane;
}

namespace tovrane::script {

// Shows the face "face\<name>" (a picture, ".png" then ".jpg") on the current window, mirrored
// and anchored at the right under `FaceRight`. The old face goes first; an empty name, a name
// beginning with "*" or a missing picture leave the window without one. The face is recorded
// with the current message.
void set_face(const std::u16string& name);

// The face plane's per-frame callback (user data: the window record): the slide and fade of the
// window's opening or closing fade. Answers 1.
int face_slide(D3DPlane* plane, double elapsed, void* user);

}  // namespace tovrane::script
