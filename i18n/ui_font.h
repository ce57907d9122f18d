// The UI font family and locale name for the current UI language, used for
// every DirectWrite text format and the GDI fonts of text fields and
// watermarks.
#pragma once

// "Microsoft JhengHei UI" (Traditional), "Microsoft YaHei UI" (Simplified), or
// in English "Segoe UI Variable Text" when installed, else "Segoe UI". The
// installed-font test runs once per process.
const wchar_t* UiFontFace();

// "en-us", "zh-tw" or "zh-cn".
const wchar_t* UiLocaleName();
