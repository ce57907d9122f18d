// The local-mask tool on the session: the transform between the source photo
// and the preview on screen, and the drag of a mask handle. The press, drag,
// slider and drawing entry points the panel calls are in edit_tools.h.
#pragma once

#include "edit/engine/recipe_geometry.h"

// Source-photo pixels to client pixels for the preview drawn at the last
// paint; false before a paint recorded the preview, or without a photo.
bool MaskScreenTransform(Matrix3x2& out);
// A client point as fractions of the source photo.
bool ScreenToMaskPoint(float x, float y, float& u, float& v);
// The pixel size of the photo the masks are laid on (the source as displayed).
bool MaskSourceSize(double& width, double& height);
// Begins a drag of the selected mask's handle at the client point.
void StartMaskDrag(int x, int y, int handle);
