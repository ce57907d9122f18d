// A fixture for tests that set up the viewer's photo list without a window:
// List(count, current) fills it with path-only entries; compare mode is left
// and the list restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/app_state.h"
#include "viewer/compare.h"

class ViewerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = App().list.photos;
        savedCurrent_ = App().list.current;
    }
    void TearDown() override {
        LeaveCompareIfActive();
        App().list.photos = saved_;
        App().list.current = savedCurrent_;
    }
    void List(int count, int current) {
        App().list.photos.clear();
        for (int i = 0; i < count; ++i) {
            PhotoEntry entry;
            entry.path = L"C:\\photos\\p" + std::to_wstring(i) + L".jpg";
            App().list.photos.push_back(entry);
        }
        App().list.current = current;
    }

private:
    std::vector<PhotoEntry> saved_;
    int savedCurrent_ = -1;
};
