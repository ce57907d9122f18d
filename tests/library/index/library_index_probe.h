// Test access to a LibraryIndex's inner state and seams, a message-only window
// that counts what the index posts, and small fixture photos.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <functional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/scoped_win.h"
#include "library/index/library_index.h"
#include "library/index/thumb_cache.h"
#include "photo/image.h"

struct LibraryIndexProbe {
    LibraryIndex& index;

    // Each accessor returns a reference into the index, so the tests can read and change its inner
    // state directly.
    std::mutex& Mutex() { return index.mutex_; }
    auto& Seams() { return index.seams_; }
    auto& Foreground() { return index.foreground_; }
    auto& InProgress() { return index.inProgress_; }
    auto& Ready() { return index.ready_; }
    auto& Background() { return index.background_; }
    auto& FileStats() { return index.fileStats_; }
    bool& ScanRunning() { return index.scanRunning_; }
    void SetStopFlag() { index.stop_ = true; }
    void Load() { index.Load(); }
    void Save() { index.Save(); }
    void Publish(const std::vector<LibraryRecord>& records, bool final) { index.Publish(records, final); }
    void SetOwner(HWND owner) { index.owner_ = owner; }
    void SetFolders(const std::vector<std::wstring>& folders) { index.folders_ = folders; }
    // Starts the scanner thread the same way the index itself would, through StartThread.
    void StartScanner() { index.StartThread(&LibraryIndex::ScannerThread); }
    void StartWorkers(int count, int backgroundLimit) {
        // Set before the workers start, so each worker sees the limit from its first task.
        index.backgroundLimit_ = backgroundLimit;
        index.StartThumbWorkers(count);
    }
    std::vector<LibraryRecord> RecordEntries(IWICImagingFactory* factory, const std::vector<ScanEntry>& entries) {
        // The empty third argument is passed for every probe call.
        return index.RecordEntries(factory, entries, {});
    }
    // Wakes every thread waiting on the index's condition variable, for example after the stop
    // flag is set.
    void Notify() { index.wake_.notify_all(); }
};

// A message-only window that counts the index's two messages.
class MessageCounter {
public:
    MessageCounter();
    ~MessageCounter();
    HWND hwnd() const { return hwnd_; }
    int changed() const { return changed_; }
    int thumbsReady() const { return thumbsReady_; }
    int similarProgress() const { return similarProgress_; }
    // Pumps messages until done() holds or the deadline passes; the last done().
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000);
    // Handles what is already queued.
    void Drain();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
    int changed_ = 0;
    int thumbsReady_ = 0;
    int similarProgress_ = 0;
};

inline MessageCounter::MessageCounter() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QeLibraryIndexTestCounter";
    RegisterClassW(&wc);
    // HWND_MESSAGE makes the window message-only: it never shows and only receives posted or sent
    // messages.
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // The pointer is stored only after creation. Messages that arrive during CreateWindowExW find
    // no pointer, so Proc checks for null before counting.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

inline MessageCounter::~MessageCounter() {
    if (hwnd_) DestroyWindow(hwnd_);
}

inline LRESULT CALLBACK MessageCounter::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageCounter*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == WM_LIBRARY_CHANGED) ++self->changed_;
    if (self && msg == WM_LIBRARY_THUMB_READY) ++self->thumbsReady_;
    if (self && msg == WM_SIMILAR_PROGRESS) ++self->similarProgress_;
    // Counting never consumes a message: every message still goes on to default handling.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline void MessageCounter::Drain() {
    MSG msg;
    while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

inline bool MessageCounter::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // GetTickCount64 does not wrap, so the deadline arithmetic holds for any run length.
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        Drain();
        // Checked after each drain, so a condition met by already-queued messages returns at once.
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        // Sleeps up to 20 ms, or until a message is posted, before the next drain and check.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
    }
}

// A BGRA image of that size, with a gradient so encoders have something to do.
inline Image MakeTestImage(uint32_t width, uint32_t height) {
    Image image;
    image.ok = true;
    image.width = image.fullWidth = width;
    image.height = image.fullHeight = height;
    // Four bytes per pixel; size_t keeps width*height*4 from overflowing 32 bits for large images.
    image.pixels.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
            // Blue ramps across x and green down y. Dividing by 1 for a zero dimension avoids a
            // division by zero, although then no pixel exists anyway.
            p[0] = static_cast<uint8_t>(x * 255 / (width ? width : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height ? height : 1));
            p[2] = 128;
            p[3] = 255;
        }
    }
    return image;
}

// Writes a JPEG of that size (through the thumbnail writer); true on success.
inline bool WriteTestJpeg(IWICImagingFactory* factory, const std::wstring& path, uint32_t width, uint32_t height) {
    return SaveThumbJpeg(factory, MakeTestImage(width, height), path);
}

// A new last-write time for the file (FILETIME count); true on success.
inline bool SetLastWrite(const std::wstring& path, uint64_t fileTime) {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. The sharing flags let the call succeed
    // while the index has the file open.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // FILETIME takes the low half first, then the high half.
    FILETIME time{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
    // Passing null for the creation and access times leaves them unchanged; only the last-write
    // time is set.
    return SetFileTime(file.get(), nullptr, nullptr, &time);
}
