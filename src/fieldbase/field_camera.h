// Turning field settings into device state: the orbit camera (approached at the settings'
// rates, shaken by their amplitude), the projection's approach, the eight lights, the ambient
// colour and the fog. Main thread only.
#pragma once

#include "fieldbase/field_setting.h"

namespace tovrane {

// The eye of the orbit: (0, 0, -zoom) turned about x by the angle, about y by the axis, moved
// by the target.
D3DXVECTOR3 ComputeCameraEye(const SFieldCamera& camera);
// Sets the device camera: the eye, the target plus the offset (each component shaken by up to
// the shake amplitude with the global random generator), up (0, 1, 0).
void ApplyFieldCamera(const SFieldSetting& settings);
// Moves the settings' camera (perspective) toward the target by the speeds: a speed of 1 or
// less takes the target at once; a frame step of 0 snaps everything and answers false.
// True while a value approached slowly is still more than 0.01 from its target.
bool ApproachFieldCamera(SFieldSetting& settings, double dt, double frame_step, const SFieldCamera& target);
bool ApproachFieldPerspective(SFieldSetting& settings, double dt, double frame_step, const SFieldPerspective& target);
// The lighting switch and the enabled lights (diffuse and ambient scaled by the light factor).
void ApplyFieldLights(const SFieldSetting& settings);
// The ambient render state, scaled by the light factor.
void ApplyFieldAmbient(const SFieldSetting& settings);
// The fog switch and, when on, linear vertex fog (table fog when vertex fog is refused).
void ApplyFieldFog(const SFieldSetting& settings);

}  // namespace tovrane
