// The photo of edit mode: a screen-size copy of the photo made once per
// session, drawn as it is (the "原图" view) or through the effect graph with a
// recipe. UI thread only, on the main window's device context.
#pragma once

#include <d2d1_1.h>

#include "edit/panel/edit_session.h"

// The preview source, made when missing or when the device was lost since;
// null without a decoded photo or a device context.
ID2D1Bitmap1* PreviewSource(EditSession& session);
// The unedited photo into the rectangle.
void DrawPreviewSource(EditSession& session, const D2D1_RECT_F& target);
// The photo through the recipe into the rectangle (its geometry always, its
// crop when crop); false when nothing could be drawn.
bool DrawEditedPreview(EditSession& session, const Recipe& recipe, const D2D1_RECT_F& target, bool crop);
