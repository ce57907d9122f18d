// Two ready-made cards: the one-button notice and the about card.
#pragma once

#include <string>

#include "ui/card_dialog.h"

// A notice card with one button labelled "好"; Esc and Enter close it.
void ShowMessageCard(const std::wstring& title, const std::wstring& text);
// "Quillmere" and its version.
void ShowAboutCard();

// The cards the two functions show, for tests.
CardDialogSpec MessageCardSpec(const std::wstring& title, const std::wstring& text);
CardDialogSpec AboutCardSpec();
