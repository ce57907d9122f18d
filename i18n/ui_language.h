// The process-wide UI language: Simplified Chinese, English or Traditional
// Chinese, decided once per process from QUILLMERE_LANG or else from Windows'
// display language, and read by every translation and formatting call.
// The tag and system rules are pure functions; the cell is safe to read and
// write from any thread.
#pragma once

inline constexpr int kUiSimplified = 0;   // keys are shown unchanged
inline constexpr int kUiEnglish = 1;
inline constexpr int kUiTraditional = 2;

// Language of a tag such as "zh-Hant-TW", "zh-CN" or "en-GB", compared without
// regard to case: 0, 1 or 2, or -1 when the tag names none of them (also for
// a null tag).
int ParseLanguageTag(const wchar_t* tag);

// Language of a Windows UI language identifier. localeName is that
// identifier's locale name (LCIDToLocaleName); it only matters for Chinese
// sublanguages that do not name a region, and may be null when unknown.
int LanguageFromUiLangId(unsigned langId, const wchar_t* localeName);

// The decision itself: a recognised QUILLMERE_LANG of 1 to 15 characters, else
// the user's default UI language. Always 0, 1 or 2; does not touch the cell.
int DetectUiLanguage();

// The cell's language, deciding it on first use.
int CurrentUiLanguage();

// Sets the cell: negative decides again now, 2 Traditional, 0 Simplified, any
// other value English. There is no language switch in the UI; this exists for
// the self-test and is the seam unit tests use to force a language.
void SetUiLanguage(int mode);

bool UiEnglish();
bool UiHant();
