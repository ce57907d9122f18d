/*
 * Turns a Win32 write error into user text: the two disk-full codes get their own translated
 * wording, and any other error keeps the caller's text.
 */
#include "photo/write_failure.h"

#include "i18n/message_format.h"
#include "i18n/translate.h"

bool IsDiskFullError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::wstring WriteFailureReason(DWORD error, const std::wstring& otherwise) {
    return IsDiskFullError(error) ? std::wstring(Tr(L"磁盘满了")) : otherwise;
}

std::wstring StoreSaveFailureText(const std::wstring& name, DWORD error) {
    return IsDiskFullError(error) ? TrF(L"没保存上：{0}，磁盘满了", name) : TrF(L"没保存上：{0}", name);
}
