#include "edit/engine/edited_photo.h"

// No recipes exist yet: the painter always draws the plain bitmap.
bool DrawEditedPhoto(float, float, float, float, float, D2D1_INTERPOLATION_MODE) { return false; }
