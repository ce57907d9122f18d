#include "base/file_replace.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "base/file_bytes.h"
#include "base/scoped_win.h"
#include "support/temp_data_dir.h"

namespace {

// What a scanner or a backup does: opens the file for a moment, without
// sharing it for deletion, so the replace is refused while it looks.
UniqueHandle HoldForReading(const std::wstring& path) {
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string Bytes(const std::wstring& path) {
    std::string bytes;
    return ReadFileBytes(path, kNoFileSizeLimit, bytes, FileSharing::ReadWriteDelete) ? bytes : "(unreadable)";
}

// A store's file with its new bytes written beside it, and a reader holding the file.
class MoveOverExisting : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFileBytes(target, "old"));
        ASSERT_TRUE(WriteFileBytes(temp, "new"));
        reader = HoldForReading(target);
        ASSERT_TRUE(reader);
    }

    TempDataDir dir;
    const std::wstring target = dir.File(L"catalog.txt"), temp = dir.File(L"catalog.txt.tmp");
    UniqueHandle reader;
    int refusals = 0;
};

TEST_F(MoveOverExisting, AReaderThatLetsGoWhileTheMoveIsRetriedDoesNotFailTheSave) {
    EXPECT_TRUE(::MoveOverExisting(temp, target, [&] {
        ++refusals;
        reader.reset();  // the reader is done at the first refusal
    }));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(Bytes(target), "new");
    EXPECT_EQ(GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MoveOverExisting, AReaderThatKeepsTheFileFailsTheMoveAfterItsTriesAndChangesNothing) {
    EXPECT_FALSE(::MoveOverExisting(temp, target, [&] { ++refusals; }));
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) << error;
    EXPECT_GT(refusals, 1);
    reader.reset();
    EXPECT_EQ(Bytes(target), "old");
    EXPECT_EQ(Bytes(temp), "new") << "the caller decides what becomes of its temporary file";
}

}  // namespace
