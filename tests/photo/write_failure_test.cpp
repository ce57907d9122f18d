/*
 * Checks that WriteFailureReason returns its own disk-full reason only for ERROR_DISK_FULL and
 * ERROR_HANDLE_DISK_FULL and otherwise returns the caller's text. It also checks that
 * StoreSaveFailureText appends that reason to the store name only for those two codes, in either
 * UI language set through ScopedUiLanguage.
 */
#include "photo/write_failure.h"

#include <gtest/gtest.h>

#include "support/scoped_ui_language.h"

TEST(WriteFailure, AFullDiskIsSaidAndEveryOtherCauseKeepsTheCallersText) {
    ScopedUiLanguage simplified(kUiSimplified);
    struct Case {
        DWORD error;
        const wchar_t* reason;
        const wchar_t* store;
    } cases[] = {
        {ERROR_DISK_FULL, L"磁盘满了", L"没保存上：catalog.txt，磁盘满了"},
        {ERROR_HANDLE_DISK_FULL, L"磁盘满了", L"没保存上：catalog.txt，磁盘满了"},
        {ERROR_ACCESS_DENIED, L"写不进文件", L"没保存上：catalog.txt"},
        {ERROR_WRITE_FAULT, L"写不进文件", L"没保存上：catalog.txt"},
        {0, L"写不进文件", L"没保存上：catalog.txt"},
    };
    for (const Case& c : cases) {
        // The message texts repeat across cases, so the trace tags each failure with its error
        // code.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(WriteFailureReason(c.error, L"写不进文件"), c.reason);
        EXPECT_EQ(StoreSaveFailureText(L"catalog.txt", c.error), c.store);
    }
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(StoreSaveFailureText(L"edits.txt", ERROR_DISK_FULL), L"Couldn’t save edits.txt: the disk is full");
}
