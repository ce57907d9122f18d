// The viewer's one decoder: the current list's paths and index, caches of
// previews and strip thumbnails, one full-resolution slot and one compare slot.
// Other parts set the list and the index and fetch what is ready; workers post
// WM_DECODED / WM_THUMB_READY to the window.
//
// Until the decode workers exist this pool holds the list and answers "nothing
// decoded yet" to every fetch.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "photo/image.h"

class DecodePool {
public:
    void Start(HWND window, uint32_t targetWidth, uint32_t targetHeight, uint32_t maxDimension,
               int workerCount);
    void Stop();
    void SetList(const std::vector<std::wstring>& paths, int current);
    void UpdateList(const std::vector<std::wstring>& paths, int current,
                    const std::set<std::wstring>& changedPaths);
    void SetCurrent(int index);
    void SetCompare(int index);
    void RequestCompare();
    void RequestFull(int index);
    void SetTargetSize(uint32_t width, uint32_t height);
    void SetThumbSize(uint32_t size);
    void SetMaxDimension(uint32_t maxDimension);  // the largest side a decode may produce
    void DropDecoded();
    ImagePtr GetPreview(int index);
    ImagePtr GetFull(int index);
    ImagePtr GetCompare();
    ImagePtr GetThumb(int index);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    HWND window_ = nullptr;
    std::vector<std::wstring> paths_;
    int current_ = -1;
    int compareIndex_ = -1;
    uint32_t targetWidth_ = 1920;
    uint32_t targetHeight_ = 1080;
    uint32_t maxDimension_ = 16384;
    uint32_t thumbSize_ = 0;
    uint64_t generation_ = 0;
};
