#include "app/hud.h"

#include "app/hud_services.h"

// The controls are not drawn yet, so nothing but the photo can be hit.
int HitTestOverlay(int, int) { return 0; }
bool OverlayHotZoneActive() { return false; }
float TopBarHeight() { return Dp(56); }
float FilmstripHeight() { return Dp(100); }
float FilmstripThumbHeight() { return Dp(60); }
void PaintOverlays(float, float) {}
