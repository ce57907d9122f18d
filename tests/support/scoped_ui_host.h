// Test helper: gives the UI kit a host of the test's own (a window, a text
// factory, a scale) for one scope and puts the installed host back afterwards,
// so UI kit tests need nothing of the screens above the kit.
#pragma once

#include "ui/ui_hooks.h"

class ScopedUiHost {
public:
    explicit ScopedUiHost(const UiHost& host = {}) : savedHook_(TheUiHooks().host), savedHost_(Held()) {
        Held() = host;
        TheUiHooks().host = [] { return Held(); };
    }
    ~ScopedUiHost() {
        TheUiHooks().host = savedHook_;
        Held() = savedHost_;
    }
    ScopedUiHost(const ScopedUiHost&) = delete;
    ScopedUiHost& operator=(const ScopedUiHost&) = delete;

    // The host the kit sees for the rest of the scope; a test may change it.
    UiHost& host() { return Held(); }

private:
    static UiHost& Held() {
        static UiHost host;
        return host;
    }
    UiHost (*savedHook_)();
    UiHost savedHost_;
};
