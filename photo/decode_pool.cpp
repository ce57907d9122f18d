#include "photo/decode_pool.h"

void DecodePool::Start(HWND window, uint32_t targetWidth, uint32_t targetHeight,
                       uint32_t maxDimension, int /*workerCount*/) {
    std::lock_guard lock(mutex_);
    window_ = window;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    maxDimension_ = maxDimension;
}

void DecodePool::Stop() {}

void DecodePool::SetList(const std::vector<std::wstring>& paths, int current) {
    std::lock_guard lock(mutex_);
    paths_ = paths;
    current_ = current;
    compareIndex_ = -1;
    ++generation_;
}

void DecodePool::UpdateList(const std::vector<std::wstring>& paths, int current,
                            const std::set<std::wstring>&) {
    std::lock_guard lock(mutex_);
    paths_ = paths;
    current_ = current;
}

void DecodePool::SetCurrent(int index) {
    std::lock_guard lock(mutex_);
    current_ = index;
}

void DecodePool::SetCompare(int index) {
    std::lock_guard lock(mutex_);
    compareIndex_ = index;
}

void DecodePool::RequestCompare() {}
void DecodePool::RequestFull(int) {}

void DecodePool::SetTargetSize(uint32_t width, uint32_t height) {
    std::lock_guard lock(mutex_);
    if (width == targetWidth_ && height == targetHeight_) return;
    targetWidth_ = width;
    targetHeight_ = height;
    ++generation_;
}

void DecodePool::SetThumbSize(uint32_t size) {
    std::lock_guard lock(mutex_);
    thumbSize_ = size;
}

void DecodePool::SetMaxDimension(uint32_t maxDimension) {
    std::lock_guard lock(mutex_);
    maxDimension_ = maxDimension;
}

void DecodePool::DropDecoded() {
    std::lock_guard lock(mutex_);
    ++generation_;
}

ImagePtr DecodePool::GetPreview(int) { return nullptr; }
ImagePtr DecodePool::GetFull(int) { return nullptr; }
ImagePtr DecodePool::GetCompare() { return nullptr; }
ImagePtr DecodePool::GetThumb(int) { return nullptr; }
