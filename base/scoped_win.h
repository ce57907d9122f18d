// Owners for the platform's handles: whatever path leaves a scope, each handle is
// given back exactly once, by the call its kind needs.
//
// UniqueOwner<Deleter> is the one movable owner; each handle kind is a Deleter
// (its type, its empty value, and the call that releases it) and an alias below.
// The Scoped* classes at the end are guards bound to one scope: a window's DC,
// a selected GDI object, a locked HGLOBAL, a PROPVARIANT or VARIANT and the COM
// apartment.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <propidl.h>
#include <shtypes.h>
#include <winhttp.h>
#include <winstring.h>

#include <utility>

// Holds one handle; closes it on destruction and on reset. Move-only.
template <typename Deleter>
class UniqueOwner {
public:
    using Handle = typename Deleter::Handle;

    UniqueOwner() = default;
    explicit UniqueOwner(Handle h) : h_(Normalized(h)) {}
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    UniqueOwner(UniqueOwner&& other) noexcept : h_(other.release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueOwner() { reset(); }

    Handle get() const { return h_; }
    explicit operator bool() const { return Deleter::Held(h_); }
    // Gives the handle up without closing it.
    Handle release() { return std::exchange(h_, Deleter::Empty()); }
    // Takes h and then closes what was held before.
    void reset(Handle h = Deleter::Empty()) {
        Handle old = std::exchange(h_, Normalized(h));
        if (Deleter::Held(old)) Deleter::Close(old);
    }
    // For a call that returns the handle through an out-parameter: closes what
    // is held and gives the address to write the new one to.
    Handle* put() {
        reset();
        return &h_;
    }

private:
    static Handle Normalized(Handle h) { return Deleter::Held(h) ? h : Deleter::Empty(); }

    Handle h_ = Deleter::Empty();
};

// The usual kind: null means nothing is held.
template <typename H>
struct NullIsEmpty {
    using Handle = H;
    static Handle Empty() { return nullptr; }
    static bool Held(Handle h) { return h != nullptr; }
};

// --- Kernel objects ---

// Files, events, mutexes, threads, processes: CreateFile reports failure with
// INVALID_HANDLE_VALUE and most others with null, so both mean empty.
struct KernelHandleDeleter : NullIsEmpty<HANDLE> {
    static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
using UniqueHandle = UniqueOwner<KernelHandleDeleter>;

// A FindFirstFile search, empty as INVALID_HANDLE_VALUE.
struct FindHandleDeleter {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
using UniqueFindHandle = UniqueOwner<FindHandleDeleter>;

struct ModuleDeleter : NullIsEmpty<HMODULE> {
    static void Close(HMODULE h) { FreeLibrary(h); }
};
using UniqueModule = UniqueOwner<ModuleDeleter>;

struct RegKeyDeleter : NullIsEmpty<HKEY> {
    static void Close(HKEY h) { RegCloseKey(h); }
};
using UniqueRegKey = UniqueOwner<RegKeyDeleter>;

// --- GDI and USER objects ---

template <typename T>
struct GdiObjectDeleter : NullIsEmpty<T> {
    static void Close(T h) { DeleteObject(h); }
};
template <typename T>
using UniqueGdiObject = UniqueOwner<GdiObjectDeleter<T>>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueRegion = UniqueGdiObject<HRGN>;

// A DC the caller created (CreateCompatibleDC, CreateDC); a window's DC is ScopedGetDc's.
struct CreatedDcDeleter : NullIsEmpty<HDC> {
    static void Close(HDC h) { DeleteDC(h); }
};
using UniqueDc = UniqueOwner<CreatedDcDeleter>;

struct IconDeleter : NullIsEmpty<HICON> {
    static void Close(HICON h) { DestroyIcon(h); }
};
using UniqueIcon = UniqueOwner<IconDeleter>;

struct MenuDeleter : NullIsEmpty<HMENU> {
    static void Close(HMENU h) { DestroyMenu(h); }
};
using UniqueMenu = UniqueOwner<MenuDeleter>;

// --- Memory handed over by the platform ---

template <typename T>
struct CoTaskMemDeleter : NullIsEmpty<T*> {
    static void Close(T* p) { CoTaskMemFree(const_cast<void*>(static_cast<const void*>(p))); }
};
// Memory the callee allocated with CoTaskMemAlloc, such as a returned string.
template <typename T>
using UniqueCoTaskMem = UniqueOwner<CoTaskMemDeleter<T>>;
using UniqueCoTaskString = UniqueCoTaskMem<wchar_t>;

// ID lists are task memory too: ILFree is CoTaskMemFree under another name.
template <typename Pidl>
struct PidlDeleter : NullIsEmpty<Pidl> {
    static void Close(Pidl p) { CoTaskMemFree(const_cast<void*>(static_cast<const void*>(p))); }
};
using UniquePidl = UniqueOwner<PidlDeleter<PIDLIST_ABSOLUTE>>;
using UniqueChildPidl = UniqueOwner<PidlDeleter<PITEMID_CHILD>>;

// Memory from LocalAlloc, such as the array CommandLineToArgvW returns.
template <typename T>
struct LocalMemDeleter : NullIsEmpty<T*> {
    static void Close(T* p) { LocalFree(const_cast<void*>(static_cast<const void*>(p))); }
};
template <typename T>
using UniqueLocalMem = UniqueOwner<LocalMemDeleter<T>>;

// An unlocked global block; lock it with ScopedGlobalLock.
struct GlobalMemDeleter : NullIsEmpty<HGLOBAL> {
    static void Close(HGLOBAL h) { GlobalFree(h); }
};
using UniqueHGlobal = UniqueOwner<GlobalMemDeleter>;

// --- Network and runtime strings ---

struct WinHttpDeleter : NullIsEmpty<HINTERNET> {
    static void Close(HINTERNET h) { WinHttpCloseHandle(h); }
};
// A WinHTTP session, connection or request.
using UniqueWinHttp = UniqueOwner<WinHttpDeleter>;

struct HStringDeleter : NullIsEmpty<HSTRING> {
    static void Close(HSTRING h) { WindowsDeleteString(h); }
};
using UniqueHString = UniqueOwner<HStringDeleter>;

// --- Scope guards ---

// A window's device context, or the screen's for a null window, released with
// ReleaseDC for that same window.
class ScopedGetDc {
public:
    explicit ScopedGetDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ScopedGetDc(const ScopedGetDc&) = delete;
    ScopedGetDc& operator=(const ScopedGetDc&) = delete;
    ~ScopedGetDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a DC and selects the previous one back at scope exit,
// so the object can be deleted afterwards.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
    ~ScopedSelectObject() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A global block locked for the scope; get() is null when the lock failed.
class ScopedGlobalLock {
public:
    explicit ScopedGlobalLock(HGLOBAL block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
    ScopedGlobalLock(const ScopedGlobalLock&) = delete;
    ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;
    ~ScopedGlobalLock() {
        if (data_) GlobalUnlock(block_);
    }
    void* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    HGLOBAL block_;
    void* data_;
};

// A PROPVARIANT or VARIANT that clears itself; Traits names the type and its
// init and clear calls.
template <typename Traits>
class ScopedValue {
public:
    using Value = typename Traits::Value;

    ScopedValue() { Traits::Init(&value_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { Traits::Clear(&value_); }
    const Value& get() const { return value_; }
    const Value* operator->() const { return &value_; }
    // For a call that fills it: clears the old value first.
    Value* put() {
        Traits::Clear(&value_);
        return &value_;
    }

private:
    Value value_;
};

struct PropVariantTraits {
    using Value = PROPVARIANT;
    static void Init(PROPVARIANT* v) { PropVariantInit(v); }
    static void Clear(PROPVARIANT* v) { PropVariantClear(v); }
};
using ScopedPropVariant = ScopedValue<PropVariantTraits>;

struct VariantTraits {
    using Value = VARIANT;
    static void Init(VARIANT* v) { VariantInit(v); }
    static void Clear(VARIANT* v) { VariantClear(v); }
};
using ScopedVariant = ScopedValue<VariantTraits>;

// The calling thread's membership of a COM apartment. Every successful
// CoInitializeEx, S_FALSE included, needs its CoUninitialize; a failed one must
// not get one. Movable, so a caller can hand the membership to where it ends.
class ScopedComInit {
public:
    explicit ScopedComInit(DWORD flags) : hr_(CoInitializeEx(nullptr, flags)) {}
    ScopedComInit(const ScopedComInit&) = delete;
    ScopedComInit& operator=(const ScopedComInit&) = delete;
    ScopedComInit(ScopedComInit&& other) noexcept : hr_(std::exchange(other.hr_, CO_E_NOTINITIALIZED)) {}
    ScopedComInit& operator=(ScopedComInit&& other) noexcept {
        if (this != &other) {
            reset();
            hr_ = std::exchange(other.hr_, CO_E_NOTINITIALIZED);
        }
        return *this;
    }
    ~ScopedComInit() { reset(); }

    // What CoInitializeEx returned.
    HRESULT hr() const { return hr_; }
    explicit operator bool() const { return SUCCEEDED(hr_); }
    // Leaves the apartment now.
    void reset() {
        if (SUCCEEDED(std::exchange(hr_, CO_E_NOTINITIALIZED))) CoUninitialize();
    }
    // Stays in the apartment until the thread ends.
    void release() { hr_ = CO_E_NOTINITIALIZED; }

private:
    HRESULT hr_;
};
