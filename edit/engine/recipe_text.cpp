#include "edit/engine/recipe_text.h"

#include "edit/engine/filter_rules.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/tone_params.h"
#include "edit/engine/white_space.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr const wchar_t* kCurveKeys[kCurveCount] = {L"curve_rgb", L"curve_r", L"curve_g", L"curve_b"};

// "%.<precision>g" through std::to_chars: the same bytes under every locale and
// runtime (the old msvcrt wrote a three-digit exponent, a French locale a comma).
std::wstring FormatNumber(float value, int precision) {
    char digits[64];
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::general, precision);
    return std::wstring(digits, result.ptr);
}

bool IsAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The order of magnitude of a decimal number that std::from_chars found out of
// range: above 0 it overflowed, below it underflowed.
long DecimalMagnitude(std::string_view number) {
    long magnitude = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    size_t i = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!afterPoint && (seenDigit || c != '0')) ++magnitude;
            if (afterPoint && !seenDigit && c == '0') --magnitude;
            seenDigit = seenDigit || c != '0';
        } else {
            break;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        long exponent = 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), 100000L);
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Reads a number the way the runtime's text-to-double conversion does: leading
// white space, an optional sign, then decimal digits with fraction and
// exponent, a hexadecimal number after "0x", or inf and nan. A result beyond
// the range of a double is infinite, one below it zero. Returns the position
// after the number, or null when no number starts here.
const wchar_t* ReadDouble(const wchar_t* p, const wchar_t* end, double& out) {
    while (p != end && IsAsciiSpace(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == L'+' || *p == L'-')) {
        negative = *p == L'-';
        ++p;
    }
    std::string ascii;
    for (const wchar_t* q = p; q != end && *q > 0 && *q < 128; ++q) ascii.push_back(static_cast<char>(*q));
    if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-') return nullptr;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    double value = 0;
    const char* stop = nullptr;
    if (ascii.size() > 2 && ascii[0] == '0' && (ascii[1] == 'x' || ascii[1] == 'X') && ascii[2] != '+' &&
        ascii[2] != '-') {
        const std::from_chars_result hex = std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (hex.ec == std::errc::result_out_of_range) value = HUGE_VAL;
        if (hex.ec == std::errc() || hex.ec == std::errc::result_out_of_range) stop = hex.ptr;
    }
    if (!stop) {
        const std::from_chars_result decimal = std::from_chars(first, last, value, std::chars_format::general);
        if (decimal.ec == std::errc::invalid_argument) return nullptr;
        if (decimal.ec == std::errc::result_out_of_range) {
            value = DecimalMagnitude(std::string_view(first, decimal.ptr - first)) > 0 ? HUGE_VAL : 0.0;
        }
        stop = decimal.ptr;
    }
    out = negative ? -value : value;
    return p + (stop - first);
}

bool OnlySpace(const wchar_t* p, const wchar_t* end) { return std::all_of(p, end, IsAsciiSpace); }

// A value for a float field: no number reads as 0, and so does anything that
// is not finite as a float. `whole` is cleared unless the value was one finite
// number and nothing else.
float ReadFloat(std::wstring_view text, bool& whole) {
    double value = 0;
    const wchar_t* end = text.data() + text.size();
    const wchar_t* stop = ReadDouble(text.data(), end, value);
    const float f = static_cast<float>(value);
    whole = stop && OnlySpace(stop, end) && std::isfinite(f);
    return stop && std::isfinite(f) ? f : 0.0f;
}

// True when the text is one decimal integer (white space around it allowed),
// followed by `suffix` when one is given: what the writer puts there.
bool IsWholeInt(std::wstring_view text, std::wstring_view suffix = {}) {
    const auto space = [](std::wstring_view& t) {
        while (!t.empty() && IsAsciiSpace(t.front())) t.remove_prefix(1);
    };
    space(text);
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) text.remove_prefix(1);
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9') ++digits;
    if (digits == 0) return false;
    text.remove_prefix(digits);
    if (text.starts_with(suffix)) text.remove_prefix(suffix.size());
    space(text);
    return text.empty();
}

// Like the runtime's text-to-int conversion; values beyond int saturate.
int ReadInt(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = std::min(value * 10 + (text[i] - L'0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp(value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// The scanf pattern "%f,%f,...": count numbers, each but the first right after
// a comma. False unless all were read; the values may be non-finite. `whole`
// tells whether only white space followed the last number.
bool ScanFloats(std::wstring_view text, float* values, int count, bool& whole) {
    const wchar_t* p = text.data();
    const wchar_t* end = p + text.size();
    whole = false;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (p == end || *p != L',') return false;
            ++p;
        }
        double value = 0;
        p = ReadDouble(p, end, value);
        if (!p) return false;
        values[i] = static_cast<float>(value);
    }
    whole = OnlySpace(p, end);
    return true;
}

// False when the text was not taken whole as a point: no two finite numbers,
// more after them, or a curve already full. An empty text is no point at all.
bool ReadCurvePoint(std::wstring_view text, ToneCurve& curve) {
    float point[2];
    bool whole = false;
    if (!ScanFloats(text, point, 2, whole) || !std::isfinite(point[0]) || !std::isfinite(point[1])) {
        return OnlySpace(text.data(), text.data() + text.size());
    }
    if (curve.count >= kMaxCurvePoints) return false;
    curve.x[curve.count] = point[0];
    curve.y[curve.count] = point[1];
    ++curve.count;
    return whole;
}

// Refused unless all four numbers are finite: the size of an exported photo
// is made an integer from the crop, which a not-a-number would make undefined.
// False when the text was not taken whole (a clamp into the photo still is).
bool ReadCrop(std::wstring_view text, Recipe& recipe) {
    float c[4];
    bool whole = false;
    if (!ScanFloats(text, c, 4, whole)) return false;
    for (float v : c) {
        if (!std::isfinite(v)) return false;
    }
    if (!(c[2] > 0.001f && c[3] > 0.001f)) return false;
    const float width = std::clamp(c[2], 0.01f, 1.0f);
    const float height = std::clamp(c[3], 0.01f, 1.0f);
    recipe.crop = {std::clamp(c[0], 0.0f, 1.0f - width), std::clamp(c[1], 0.0f, 1.0f - height), width, height};
    return whole;
}

// A section is off when its key is one whole element of the list. False when
// an element names no section.
bool ReadOffSections(std::wstring_view text, Recipe& recipe) {
    bool whole = true;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        const std::wstring_view element = text.substr(start, comma == std::wstring_view::npos ? text.npos : comma - start);
        bool known = false;
        for (int s = 0; s < kSectionCount; ++s) {
            if (element != SectionKey(s)) continue;
            recipe.sectionOff[s] = true;
            known = true;
        }
        whole = whole && known;
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    return whole;
}

// ParseMask, also telling whether every field was taken whole.
bool ReadMask(std::wstring_view text, LocalMask& mask, bool& whole) {
    mask = LocalMask{};
    whole = false;
    std::wstring_view fields[16];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        const size_t stop = comma == std::wstring_view::npos ? text.size() : comma;
        if (count < 16) fields[count] = text.substr(start, stop - start);
        ++count;
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    if (count < 8) return false;
    int kind = 0;
    if (fields[0] == L"lin") kind = 1;
    if (fields[0] == L"rad") kind = 2;
    if (kind == 0) return false;
    mask.kind = kind;
    whole = count <= 16;
    for (int i = 0; i < 6; ++i) {
        const float limit = i == 4 ? 360.0f : 10.0f;  // the fifth value is an angle in degrees
        bool number = false;
        mask.geom[i] = std::clamp(ReadFloat(fields[1 + i], number), -limit, limit);
        whole = whole && number;
    }
    if (kind == 2) mask.geom[5] = std::clamp(mask.geom[5], 0.0f, 1.0f);
    mask.invert = ReadInt(fields[7]) != 0;
    whole = whole && IsWholeInt(fields[7]);
    for (size_t i = 0; i < 8 && 8 + i < count; ++i) {
        bool number = false;
        mask.amount[i] = std::clamp(ReadFloat(fields[8 + i], number), i == 7 ? 0.0f : -1.0f, 1.0f);
        whole = whole && number;
    }
    return true;
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

int CurveOfKey(std::wstring_view key) {
    for (int c = 0; c < kCurveCount; ++c) {
        if (key == kCurveKeys[c]) return c;
    }
    return -1;
}

// One "key=value" item other than a curve's. False when some of its text was
// not taken: an unknown key, a value that is not what the key holds, a mask
// beyond the last one kept. A value clamped into its range was taken.
bool ReadItem(std::wstring_view key, std::wstring_view value, Recipe& recipe) {
    bool number = false;
    const float v = ReadFloat(value, number);
    const int slider = SliderIndexOfKey(key);
    if (slider >= 0) {
        recipe.sliders[slider] = ClampSliderValue(slider, v);
        return number;
    }
    if (key == L"mask") {
        LocalMask mask;
        bool whole = false;
        if (!ReadMask(value, mask, whole) || recipe.masks.size() >= kMaxMasksRead) return false;
        recipe.masks.push_back(mask);
        return whole;
    }
    if (key == L"off") return ReadOffSections(value, recipe);
    if (key == L"filter") {
        const int preset = FilterPresetOfKey(value);
        if (preset >= 0) recipe.filter = preset;
        return preset >= 0;
    }
    if (key == L"lut") {
        std::wstring name(value);
        if (!IsValidLutFileName(name)) return false;
        recipe.lut = std::move(name);
        return true;
    }
    if (key == L"lutamt") {
        recipe.lutamt = std::clamp(v, 0.0f, 1.0f);
        return number;
    }
    if (key == L"rot") {
        recipe.rot = ((ReadInt(value) % 4) + 4) % 4;
        return IsWholeInt(value);
    }
    if (key == L"flip") {
        recipe.flip = ReadInt(value) != 0;
        return IsWholeInt(value);
    }
    if (key == L"straight") {
        recipe.straight = std::clamp(v, -45.0f, 45.0f);
        return number;
    }
    if (key == L"crop") return ReadCrop(value, recipe);
    if (key == L"aspect") {
        recipe.aspect = std::clamp(ReadInt(value), 0, 5);
        recipe.portrait = value.find(L'p') != std::wstring_view::npos;
        return IsWholeInt(value, L"p");
    }
    return false;
}

}  // namespace

void AppendKeyValue(std::wstring& text, const wchar_t* key, const std::wstring& value) {
    if (!text.empty()) text += L';';
    text += key;
    text += L'=';
    text += value;
}

std::wstring FormatParam(float value) { return FormatNumber(value, 4); }

std::wstring MaskToString(const LocalMask& mask) {
    std::wstring text = mask.kind == 1 ? L"lin" : L"rad";
    for (float g : mask.geom) text += L',' + FormatNumber(g, 5);
    text += mask.invert ? L",1" : L",0";
    for (float a : mask.amount) text += L',' + FormatParam(a);
    return text;
}

bool ParseMask(const std::wstring& text, LocalMask& mask) {
    bool whole = false;
    return ReadMask(text, mask, whole);
}

std::wstring RecipeToString(const Recipe& recipe) {
    std::wstring text;
    for (int i = 0; i < kSliderCount; ++i) {
        if (std::fabs(recipe.sliders[i]) > 0.0005) AppendKeyValue(text, SliderSpecAt(i).key, FormatParam(recipe.sliders[i]));
    }
    std::wstring off;
    for (int s = 0; s < kSectionCount; ++s) {
        if (!recipe.sectionOff[s]) continue;
        if (!off.empty()) off += L',';
        off += SectionKey(s);
    }
    if (!off.empty()) AppendKeyValue(text, L"off", off);
    if (recipe.lut.empty() && recipe.filter >= 1 && recipe.filter < kFilterPresetCount) {
        AppendKeyValue(text, L"filter", FilterPresetAt(recipe.filter).key);
    }
    if (IsValidLutFileName(recipe.lut)) {
        AppendKeyValue(text, L"lut", recipe.lut);
        AppendKeyValue(text, L"lutamt", FormatParam(recipe.lutamt));
    }
    if (recipe.rot != 0) AppendKeyValue(text, L"rot", std::to_wstring(recipe.rot));
    if (recipe.flip) AppendKeyValue(text, L"flip", L"1");
    if (std::fabs(recipe.straight) > 0.01) AppendKeyValue(text, L"straight", FormatParam(recipe.straight));
    const auto& crop = recipe.crop;
    if (crop[0] > 0.0001 || crop[1] > 0.0001 || crop[2] < 0.9999 || crop[3] < 0.9999) {
        AppendKeyValue(text, L"crop",
                       FormatParam(crop[0]) + L',' + FormatParam(crop[1]) + L',' + FormatParam(crop[2]) + L',' +
                           FormatParam(crop[3]));
    }
    if (recipe.aspect != 0) {
        AppendKeyValue(text, L"aspect", std::to_wstring(recipe.aspect) + (recipe.portrait ? L"p" : L""));
    }
    for (int c = 0; c < kCurveCount; ++c) {
        const ToneCurve& curve = recipe.curves[c];
        if (curve.IsIdentity()) continue;
        // The points after the first become items without a key.
        std::wstring points;
        const int n = std::clamp(curve.count, 0, kMaxCurvePoints);
        for (int i = 0; i < n; ++i) {
            if (i > 0) points += L';';
            points += FormatParam(curve.x[i]) + L',' + FormatParam(curve.y[i]);
        }
        AppendKeyValue(text, kCurveKeys[c], points);
    }
    for (const LocalMask& mask : recipe.masks) {
        if (mask.kind != 0) AppendKeyValue(text, L"mask", MaskToString(mask));
    }
    return text;
}

Recipe ParseRecipe(const std::wstring& text) { return ParseRecipeText(text).recipe; }

ParsedRecipe ParseRecipeText(const std::wstring& text) {
    ParsedRecipe parsed;
    Recipe& recipe = parsed.recipe;
    bool& dropped = parsed.droppedText;
    ToneCurve working[kCurveCount];
    bool present[kCurveCount] = {};
    int current = -1;  // the curve that key-less point items belong to
    const std::wstring_view all(text);
    size_t start = 0;
    while (true) {
        const size_t semicolon = all.find(L';', start);
        const size_t stop = semicolon == std::wstring_view::npos ? all.size() : semicolon;
        const std::wstring_view piece = all.substr(start, stop - start);
        const size_t equals = piece.find(L'=');
        if (equals != std::wstring_view::npos) {
            const std::wstring_view key = Trim(piece.substr(0, equals));
            const std::wstring_view value = piece.substr(equals + 1);
            current = CurveOfKey(key);
            if (current >= 0) {
                // A second group under the same key replaces the first.
                working[current] = ToneCurve{};
                working[current].count = 0;
                working[current].x.fill(0.0f);
                working[current].y.fill(0.0f);
                present[current] = true;
                dropped |= !ReadCurvePoint(value, working[current]);
            } else {
                dropped |= !ReadItem(key, value, recipe);
            }
        } else if (current >= 0) {
            dropped |= !ReadCurvePoint(piece, working[current]);
        } else {
            dropped |= !OnlySpace(piece.data(), piece.data() + piece.size());
        }
        if (semicolon == std::wstring_view::npos) break;
        start = semicolon + 1;
    }
    for (int c = 0; c < kCurveCount; ++c) {
        if (!present[c]) continue;
        recipe.curves[c] = working[c];
        recipe.curves[c].Normalize();
    }
    if (!recipe.lut.empty()) recipe.filter = 0;
    return parsed;
}
