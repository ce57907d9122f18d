#include "ui/font_fallback.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// Inclusive, ascending, non-overlapping ranges; IsCjkCodePoint tests against them and
// ProgramFontFallback passes the same list to the fallback builder, so the two always agree on
// what counts as CJK.
constexpr std::array<CodePointRange, 14> kCjkRanges{{
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x2E80, 0x2FDF},    // CJK radicals, Kangxi radicals
    {0x2FF0, 0x303F},    // description characters, CJK symbols and punctuation
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3100, 0x31FF},    // Bopomofo, Hangul compatibility Jamo, Kanbun, strokes, Katakana ext.
    {0x3200, 0x33FF},    // enclosed CJK letters, CJK compatibility
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7FF},    // Hangul syllables, Jamo extended B
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFFEF},    // half-width and full-width forms
    {0x20000, 0x3134F},  // supplementary ideographic planes
}};

// Order is preference: FirstInstalledFamily returns the first one the system collection has.
constexpr std::array<const wchar_t*, 4> kCjkFamilies{L"Microsoft YaHei", L"Noto Sans CJK SC",
                                                     L"WenQuanYi Micro Hei", L"Droid Sans Fallback"};
constexpr std::array<const wchar_t*, 5> kLatinStandIns{L"Segoe UI", L"Tahoma", L"Arial", L"DejaVu Sans",
                                                       L"Liberation Sans"};
// Traditional-script faces come first and the simplified list follows, so a JhengHei UI face falls
// back to a traditional face before a simplified one.
constexpr std::array<const wchar_t*, 6> kTraditionalStandIns{L"Microsoft JhengHei", L"Noto Sans CJK TC",
                                                             L"Microsoft YaHei", L"Noto Sans CJK SC",
                                                             L"WenQuanYi Micro Hei", L"Droid Sans Fallback"};

// A fixed text for IDWriteFontFallback::MapCharacters. It lives on the caller's
// stack for one call, so reference counting does not free it.
class FixedTextSource final : public IDWriteTextAnalysisSource {
public:
    // Only a reference to text is kept, so the string must outlive the source; FallbackMapsText
    // meets this by making both on its stack for one MapCharacters call.
    FixedTextSource(const std::wstring& text, const wchar_t* locale) : text_(text), locale_(locale) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteTextAnalysisSource)) {
            *out = static_cast<IDWriteTextAnalysisSource*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Hands out the whole rest of the text from position in one piece; at or past the end it
    // reports no text rather than an error.
    HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        if (position >= text_.size()) {
            *text = nullptr;
            *length = 0;
        } else {
            *text = text_.c_str() + position;
            *length = static_cast<UINT32>(text_.size() - position);
        }
        return S_OK;
    }
    // Everything before position, from the start; position 0 or past the end gives no text.
    HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        if (position == 0 || position > text_.size()) {
            *text = nullptr;
            *length = 0;
        } else {
            *text = text_.c_str();
            *length = position;
        }
        return S_OK;
    }
    DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override {
        return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    }
    // One locale covers the whole remainder of the text, so the analyser never has to ask again
    // for a later position.
    HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32 position, UINT32* length, const WCHAR** locale) override {
        *length = position < text_.size() ? static_cast<UINT32>(text_.size() - position) : 0;
        *locale = locale_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNumberSubstitution(UINT32 position, UINT32* length,
                                                    IDWriteNumberSubstitution** substitution) override {
        *length = position < text_.size() ? static_cast<UINT32>(text_.size() - position) : 0;
        *substitution = nullptr;
        return S_OK;
    }

private:
    const std::wstring& text_;
    const wchar_t* locale_;
};

}  // namespace

bool IsCjkCodePoint(uint32_t codePoint) {
    for (const CodePointRange& range : kCjkRanges) {
        if (codePoint >= range.first && codePoint <= range.last) return true;
    }
    return false;
}

std::span<const wchar_t* const> CjkFallbackFamilies() { return kCjkFamilies; }

std::span<const wchar_t* const> UiFaceStandIns(const std::wstring& uiFace) {
    // JhengHei is tested before YaHei, so a face naming JhengHei gets the traditional list; any
    // face naming neither gets the Latin list.
    if (uiFace.find(L"JhengHei") != std::wstring::npos) return kTraditionalStandIns;
    if (uiFace.find(L"YaHei") != std::wstring::npos) return kCjkFamilies;
    return kLatinStandIns;
}

std::wstring FirstInstalledFamily(std::span<const wchar_t* const> names,
                                  const std::function<bool(const wchar_t*)>& installed) {
    // An empty span, or a predicate that rejects every name, gives an empty string, which callers
    // treat as "none found".
    for (const wchar_t* name : names) {
        if (installed(name)) return name;
    }
    return {};
}

bool FontFamilyInstalled(IDWriteFactory* factory, const wchar_t* family) {
    if (!factory || !family) return false;
    ComPtr<IDWriteFontCollection> collection;
    // FALSE skips the check for newly installed fonts; the collection is fetched again on every
    // call, so nothing here is cached.
    if (FAILED(factory->GetSystemFontCollection(&collection, FALSE)) || !collection) return false;
    UINT32 index = 0;
    BOOL exists = FALSE;
    return SUCCEEDED(collection->FindFamilyName(family, &index, &exists)) && exists;
}

std::wstring ResolveUiFamily(IDWriteFactory* factory, const std::wstring& uiFace) {
    // Without a factory nothing can be checked, so the face is kept as given.
    if (!factory || FontFamilyInstalled(factory, uiFace.c_str())) return uiFace;
    std::wstring standIn = FirstInstalledFamily(
        UiFaceStandIns(uiFace), [factory](const wchar_t* name) { return FontFamilyInstalled(factory, name); });
    return standIn.empty() ? uiFace : standIn;
}

bool FallbackMapsText(IDWriteFontFallback* fallback, const std::wstring& text, const wchar_t* baseFamily) {
    // An empty text has no first character to map, so it counts as not mapped.
    if (!fallback || text.empty()) return false;
    FixedTextSource source(text, L"zh-cn");
    UINT32 mappedLength = 0;
    ComPtr<IDWriteFont> font;
    FLOAT scale = 1;
    HRESULT hr = fallback->MapCharacters(&source, 0, static_cast<UINT32>(text.size()), nullptr, baseFamily,
                                         DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                         DWRITE_FONT_STRETCH_NORMAL, &mappedLength, &font, &scale);
    // A successful call can still return no font for the first run; success here needs both a font
    // and at least one mapped character from position 0.
    return SUCCEEDED(hr) && font && mappedLength > 0;
}

ComPtr<IDWriteFontFallback> ProgramFontFallback(IDWriteFactory* factory) {
    // One answer per factory: the probe lays out text, far too slow per format.
    static std::mutex lock;
    static std::map<IDWriteFactory*, ComPtr<IDWriteFontFallback>> built;
    // The lock is held for the whole build, so a second thread asking for the same factory waits
    // and then reads the cached answer instead of building again.
    std::lock_guard<std::mutex> guard(lock);
    if (!factory) return nullptr;
    // A cached null is returned as well, so a factory whose probe found no fallback is not probed
    // again.
    if (auto found = built.find(factory); found != built.end()) return found->second;

    ComPtr<IDWriteFontFallback> result;
    ComPtr<IDWriteFactory2> factory2;
    // Fallback objects need IDWriteFactory2; an older factory skips everything and caches null.
    if (SUCCEEDED(factory->QueryInterface(IID_PPV_ARGS(&factory2)))) {
        ComPtr<IDWriteFontFallback> system;
        factory2->GetSystemFontFallback(&system);
        // The probe uses a Latin base family, so success means the system fallback itself supplies
        // a CJK font; then the result stays null and the system fallback is used.
        if (!FallbackMapsText(system.Get(), L"\x4E2D\x6587", L"Segoe UI")) {
            std::wstring family = FirstInstalledFamily(
                kCjkFamilies, [factory](const wchar_t* name) { return FontFamilyInstalled(factory, name); });
            ComPtr<IDWriteFontFallbackBuilder> builder;
            // No installed CJK family, or no builder, also leaves the result null.
            if (!family.empty() && SUCCEEDED(factory2->CreateFontFallbackBuilder(&builder))) {
                std::vector<DWRITE_UNICODE_RANGE> ranges;
                for (const CodePointRange& range : kCjkRanges) ranges.push_back({range.first, range.last});
                const WCHAR* names[] = {family.c_str()};
                if (SUCCEEDED(builder->AddMapping(ranges.data(), static_cast<UINT32>(ranges.size()), names, 1))) {
                    // Keep whatever the system maps beyond CJK; fails harmlessly where unsupported.
                    if (system) builder->AddMappings(system.Get());
                    // A failed CreateFontFallback leaves result null, which is cached like any
                    // other answer.
                    builder->CreateFontFallback(&result);
                }
            }
        }
    }
    built[factory] = result;
    return result;
}
