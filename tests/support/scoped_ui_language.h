// Test helper: forces the UI language for one scope and restores the previous
// one afterwards, so tests never leak a language into each other.
#pragma once

#include "i18n/ui_language.h"

class ScopedUiLanguage {
public:
    explicit ScopedUiLanguage(int mode) : previous_(CurrentUiLanguage()) { SetUiLanguage(mode); }
    ~ScopedUiLanguage() { SetUiLanguage(previous_); }
    ScopedUiLanguage(const ScopedUiLanguage&) = delete;
    ScopedUiLanguage& operator=(const ScopedUiLanguage&) = delete;

private:
    int previous_;
};
