// The overlay heads-up display: top bar, edge arrows, filmstrip, info panel.
#pragma once

// Zone under a client point: 0 the photo, 1..10 controls, 1000+i filmstrip photo i.
int HitTestOverlay(int x, int y);
// True while the pointer rests on a control that keeps the chrome visible.
bool OverlayHotZoneActive();
float TopBarHeight();
float FilmstripHeight();
float FilmstripThumbHeight();
void PaintOverlays(float width, float height);
