// The D3DX animation interfaces. The hierarchy loader does not read animation sets yet, so
// its controller output stays null; the controller is declared for its holders.
#pragma once

#include "platform/d3dx/d3dx9_mesh.h"

struct ID3DXAnimationController : IUnknown {};
