// Text-fit checks of the localisation self-test: translated UI texts measured
// with DirectWrite in the UI font of the current language and compared with
// the fixed widths (DIP) of the boxes they are laid out in: card buttons in
// both Chinese modes, and the crop tool, edit panel, info panel, sidebar,
// cards and shortcuts overlay in English. The checks take the measurement as a
// function so their logic can be tested without fonts.
#pragma once

#include <dwrite.h>

#include <functional>
#include <string>
#include <vector>

#include "base/self_test_report.h"


// Width that stands for a failed measurement: every check that uses it fails.
inline constexpr float kFailedTextWidth = 1e9f;

// Width of the text on one line, trailing white space included, in the UI font
// (UiFontFace, UiLocaleName) at the size (DIP) and weight. kFailedTextWidth when
// the factory is null, a format or layout cannot be made, or a non-empty text
// measures nothing (its font is missing: nothing would be drawn).
float MeasureTextWidth(IDWriteFactory* factory, const std::wstring& text, float size, int weight);

// (text, size, weight) -> width.
using TextMeasure = std::function<float(const std::wstring& text, float size, int weight)>;

// For each key, the width of Tr(key) plus the margin; records "英文版面：" +
// label + "，最宽「widest」" + "w / limit", passing when the widest is at most
// the limit. The first of equally wide texts is named.
void CheckTextsFit(const TestResultList& result, const TextMeasure& measure, const std::wstring& label,
                   const std::vector<const wchar_t*>& keys, float size, int weight, float margin, float limit);

// The widest of the translated title (24 DIP, bold) and bodies (14 DIP), plus 60.
float MeasureCardWidth(const TextMeasure& measure, const std::vector<const wchar_t*>& bodyKeys,
                       const wchar_t* titleKey);

// The eight card-button checks, labels prefixed with the mode ("中文模式：").
void CheckCardButtons(const TestResultList& result, const TextMeasure& measure, const std::wstring& modePrefix);
// The fifteen English layout checks (the current language should be English).
void CheckEnglishLayoutWith(const TestResultList& result, const TextMeasure& measure);

// The same with a DirectWrite factory of their own, created and released here.
void CheckCardButtonWidths(const TestResultList& result, const std::wstring& modePrefix);
void CheckEnglishLayout(const TestResultList& result);
