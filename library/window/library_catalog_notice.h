// What the library says while catalog.txt could not be read: where the file is,
// and that favourites, albums and library folders stay as they are until it can
// be read. Shown as the grid's message when the grid is empty, else as a card
// over the bottom of the grid. UI thread only.
#pragma once

#include <string>

// Title line, a line feed, then the body.
std::wstring CatalogUnreadableNotice(const std::wstring& catalogPath);

// Paints the notice when catalog.txt could not be read, in the grid area from
// left to width; false when there is nothing to say (the caller then paints
// its own empty-grid message).
bool PaintCatalogNotice(float left, float width, float height, bool gridEmpty, float opacity);
