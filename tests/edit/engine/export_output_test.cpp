/*
 * Tests the two file-writing entry points and the message formatter. WriteNewFile creates a file
 * only when none exists and returns a Win32 code, with zero for success. WriteNewFileWith takes a
 * replaceable write function, so short or failed writes can be simulated without a real disk
 * fault. Each write test works in a ScratchFolder and then reads the file back or checks that it
 * is absent. FormatHresultMessage is checked under both UI languages through ScopedUiLanguage.
 */
#include "edit/engine/export_output.h"

#include <gtest/gtest.h>

#include "i18n/ui_language.h"
#include "tests/photo/scratch_folder.h"
#include "tests/support/scoped_ui_language.h"

namespace {

// Any path whose attributes can be read counts, so a folder would pass too; the tests only pass
// file paths.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(WriteNewFile, WritesANewFileAndNeverTouchesAnExistingOne) {
    ScratchFolder folder;
    const std::wstring path = folder / L"out.jpg";
    EXPECT_EQ(WriteNewFile(path, {1, 2, 3}), 0u);
    EXPECT_EQ(ReadBytes(path), std::string("\x01\x02\x03", 3));
    // The second call must refuse with ERROR_FILE_EXISTS, and the next check proves the first
    // three bytes survived.
    EXPECT_EQ(WriteNewFile(path, {9}), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadBytes(path), std::string("\x01\x02\x03", 3));
}

TEST(WriteNewFile, AFailedOrShortWriteLeavesNoFile) {
    ScratchFolder folder;
    const FileWriteCall faults[] = {
        [](HANDLE, const void*, DWORD size, DWORD* written) {
            *written = size / 2;  // the disk filled up halfway
            return TRUE;
        },
        [](HANDLE, const void*, DWORD, DWORD* written) {
            *written = 0;
            SetLastError(0);  // a failure that gives no cause
            return FALSE;
        },
    };
    // A half-count success and a FALSE with last error 0 both give no cause of their own, so both
    // must come back as ERROR_WRITE_FAULT. The partial file must also be gone, which is what lets
    // the same path be reused on the next pass.
    for (FileWriteCall write : faults) {
        const std::wstring path = folder / L"half.jpg";
        EXPECT_EQ(WriteNewFileWith(path, {1, 2, 3, 4}, write), DWORD(ERROR_WRITE_FAULT));
        EXPECT_FALSE(Exists(path));
    }
    // A write's own cause comes back, so a full disk can be said as such.
    const FileWriteCall full = [](HANDLE, const void*, DWORD, DWORD* written) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    };
    EXPECT_EQ(WriteNewFileWith(folder / L"full.jpg", {1, 2}, full), DWORD(ERROR_DISK_FULL));
    EXPECT_FALSE(Exists(folder / L"full.jpg"));
    // A missing parent folder makes creation fail; only a nonzero code is required, not a
    // particular one.
    EXPECT_NE(WriteNewFile(folder / L"missing\\out.jpg", {1}), 0u);
}

TEST(FormatHresultMessage, AppendsTheCodeInTheUiLanguage) {
    {
        // The scope switches the language for this block only, so these cases expect full-width
        // parentheses and the English case below expects ASCII ones.
        ScopedUiLanguage simplified(kUiSimplified);
        EXPECT_EQ(FormatHresultMessage(L"写不进文件", E_OUTOFMEMORY), L"写不进文件（错误码 0x8007000E）");
        EXPECT_EQ(FormatHresultMessage(L"渲染失败", HRESULT(0x887A0005)), L"渲染失败（错误码 0x887A0005）");
    }
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(FormatHresultMessage(L"Write failed", E_FAIL), L"Write failed (error 0x80004005)");
}

}  // namespace
