// Translation of UI texts. Every UI text is written in Simplified Chinese at
// its call site; that text is the key of a static English table and a static
// Traditional Chinese table. Tr and TrCtx return a pointer the caller never
// frees: the key itself (Simplified mode, or a key the table lacks) or a value
// in the static tables. Any thread may translate.
#pragma once

#include <cstddef>

struct TranslationRow {
    const wchar_t* key;    // Simplified text, or "context|text"
    const wchar_t* value;  // English values may hold "singular|plural"
};

// The tables, for the self-test: both have the same row count and row n of
// both points to the very same key text.
const TranslationRow* EnglishTable(size_t& count);
const TranslationRow* TraditionalTable(size_t& count);

// The table's value, or the very key pointer when the key is absent (null for
// null). The first call of each builds its lookup map.
const wchar_t* LookupEnglish(const wchar_t* key);
const wchar_t* LookupTraditional(const wchar_t* key);

// The key in the current UI language.
const wchar_t* Tr(const wchar_t* key);

// The value of "context|text" when the language's table has it, else Tr(text).
// Contexts are short lower-case words ("panel", "side", "seg", ...) that tell
// apart one Chinese text with two translations.
const wchar_t* TrCtx(const wchar_t* context, const wchar_t* text);
