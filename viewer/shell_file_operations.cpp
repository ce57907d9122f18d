// The shell side of deleting and restoring. The file operation (IFileOperation)
// and the Recycle Bin's item properties are the road on Windows. Some shells
// answer E_NOTIMPL to the file operation's calls and to the item properties;
// there the older SHFileOperationW recycles, the Recycle Bin folder's display
// columns give the original folder and deletion date, and the item's own
// Restore command brings it back.
#include <windows.h>
#include <propkey.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwctype>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "viewer/file_op_sink.h"
#include "viewer/file_operations.h"

using Microsoft::WRL::ComPtr;

namespace {

// Passed to IFileOperation::SetOperationFlags in DeletePass and MoveBack; the legacy pass builds
// its own FOF_ flags instead.
constexpr DWORD kRecycleFlags = 0x84444;    // silent, allow undo, no error UI, nuke warning, recycle
constexpr DWORD kPermanentFlags = 0x4414;   // silent, no confirmation, no error UI, nuke warning
constexpr DWORD kRestoreFlags = 0x604;      // silent, no confirm mkdir, no error UI

// PSGUID_DISPLACED {9B174B33-40FF-11D2-A27E-00C04FC30871}, 2 = from, 3 = date.
constexpr GUID kDisplacedGuid = {0x9b174b33, 0x40ff, 0x11d2, {0xa2, 0x7e, 0x00, 0xc0, 0x4f, 0xc3, 0x08, 0x71}};
// ListByItems reads these through IShellItem2; ListByFolder compares column ids against the same
// GUID and builds its own SHCOLUMNIDs with the same pids.
constexpr PROPERTYKEY kDisplacedFrom = {kDisplacedGuid, 2};
constexpr PROPERTYKEY kDisplacedDate = {kDisplacedGuid, 3};

// Joins FILETIME's two halves into one 64-bit count of 100 ns ticks, the unit of Now and of every
// deletion time here.
uint64_t Ticks(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// StrRetToStrW also frees any string the STRRET held; a failure yields an empty string, which
// callers treat as missing.
std::wstring StrRetText(STRRET& value, PCUITEMID_CHILD pidl) {
    UniqueCoTaskString text;
    if (FAILED(StrRetToStrW(&value, pidl, text.put())) || !text) return {};
    return text.get();
}

// A Recycle Bin item and what is needed to act on it by either road.
struct BinItem {
    ComPtr<IShellItem> item;            // for IFileOperation::MoveItem
    ComPtr<IShellFolder> parent;        // the Recycle Bin folder, for the Restore command
    std::vector<BYTE> childPidl;        // the item's relative ID list (road 2 only)
};

// Local time as shown in a column → FILETIME ticks (UTC). A time without seconds
// is taken at the end of its minute: the comparison with a deletion's start
// must not drop an item deleted in that very minute.
uint64_t LocalDateTicks(const std::wstring& text) {
    SYSTEMTIME local{};
    bool hasSeconds = false;
    // 0 marks a text that cannot be parsed; callers keep 0 as an unknown deletion time.
    if (!ParseShellDateText(text, local, hasSeconds)) return 0;
    SYSTEMTIME utc{};
    FILETIME ft{};
    // A null time zone means the current one; a failed conversion also yields 0.
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &ft)) return 0;
    uint64_t ticks = Ticks(ft);
    // One tick is 100 ns, so 9,999,999 ticks is a second less one tick and 599,999,999 is a minute
    // less one tick: a column showing 14:05 becomes 14:05:59.9999999.
    return hasSeconds ? ticks + 9'999'999ull : ticks + 599'999'999ull;
}

// FileOperations on the real shell. ListRecycleBin fills bin_ in step with the items it returns,
// so MoveBack's request.item indexes both. A new listing replaces bin_, after which indexes from
// an earlier listing name other items.
class ShellFileOperations final : public FileOperations {
public:
    explicit ShellFileOperations(HWND owner) : owner_(owner) {}

    bool Exists(const std::wstring& path) override { return PathExists(path); }
    bool HasRecycleBin(const std::wstring& path) override { return ::HasRecycleBin(path); }
    // Now has the same tick unit and UTC base as the deletion times read from the Recycle Bin.
    uint64_t Now() override {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        return Ticks(now);
    }

    void DeletePass(FileOpContext& context, const std::vector<std::wstring>& paths, bool recycle) override;
    bool ListRecycleBin(std::vector<RecycleBinItem>& items) override;
    // Creates every missing folder on the way; the result is ignored.
    void CreateFolder(const std::wstring& folder) override {
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
    bool MoveBack(const std::vector<MoveBackRequest>& requests, std::vector<MoveBackState>& states) override;

private:
    void LegacyDeletePass(FileOpContext& context, const std::vector<std::wstring>& paths, bool recycle);
    bool ListByItems(IShellItem* bin, std::vector<RecycleBinItem>& items);
    bool ListByFolder(std::vector<RecycleBinItem>& items);
    bool InvokeRestore(const BinItem& item);

    // Parent window for the shell's windows and for the Restore command.
    HWND owner_;
    // One entry per item of the last listing, in the same order.
    std::vector<BinItem> bin_;
};

void ShellFileOperations::DeletePass(FileOpContext& context, const std::vector<std::wstring>& paths,
                                     bool recycle) {
    // An empty request leaves the context untouched and creates no COM object.
    if (paths.empty()) return;
    ComPtr<IFileOperation> op;
    HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op));
    // Without the file operation object the whole pass fails with the creation error; this branch
    // has no legacy fallback.
    if (FAILED(hr)) {
        context.result = hr;
        return;
    }
    op->SetOwnerWindow(owner_);
    // E_NOTIMPL from the flags already marks the shell as unable: items are still queued but
    // nothing is performed, and the legacy pass takes over.
    bool notImplemented = op->SetOperationFlags(recycle ? kRecycleFlags : kPermanentFlags) == E_NOTIMPL;
    FileOpSink sink;
    DWORD cookie = 0;
    // When Advise fails the pass still runs, but the sink then gives no records.
    const bool advised = SUCCEEDED(op->Advise(&sink, &cookie));
    int queued = 0;
    for (const std::wstring& path : paths) {
        ComPtr<IShellItem> item;
        if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item)))) continue;
        hr = op->DeleteItem(item.Get(), nullptr);
        if (SUCCEEDED(hr)) ++queued;
        else if (hr == E_NOTIMPL) notImplemented = true;
    }
    // Nothing is performed when no item was queued or any call answered E_NOTIMPL.
    if (queued > 0 && !notImplemented) {
        hr = op->PerformOperations();
        // A successful perform leaves context.result as it was.
        if (FAILED(hr)) context.result = hr;
        if (hr == E_NOTIMPL) notImplemented = true;
        BOOL aborted = FALSE;
        // The aborted flag is only ever set, so it stays set across passes.
        if (SUCCEEDED(op->GetAnyOperationsAborted(&aborted)) && aborted) context.aborted = true;
    }
    if (advised) op->Unadvise(cookie);
    // The object is released before the fallback runs, so the two roads never overlap.
    op.Reset();
    if (notImplemented) {
        // The legacy pass gets every path, not only the queued ones, and writes its own records;
        // the sink's records are dropped.
        LegacyDeletePass(context, paths, recycle);
        return;
    }
    context.deletes.insert(context.deletes.end(), sink.deletes.begin(), sink.deletes.end());
}

// The shell gives no per-item notifications here: the records are read from the
// disk afterwards, and an item counts as recycled only when the Recycle Bin grew
// by at least as many items as went away.
void ShellFileOperations::LegacyDeletePass(FileOpContext& context, const std::vector<std::wstring>& paths,
                                           bool recycle) {
    // SHFileOperationW takes zero-terminated names followed by one more zero; paths that no longer
    // exist are left out of the list.
    std::wstring from;
    for (const std::wstring& path : paths) {
        if (!Exists(path)) continue;
        from += path;
        from += L'\0';
    }
    // When no path exists there is nothing to do, and no record is written.
    if (from.empty()) return;
    // With paths A and B the list is "A\0B\0" plus this zero.
    from += L'\0';
    // Item count of the Recycle Bin for the first requested path, or -1 when it cannot be read;
    // every path is counted against that one bin.
    auto binCount = [&]() -> int64_t {
        SHQUERYRBINFO info{};
        info.cbSize = sizeof info;
        return SUCCEEDED(SHQueryRecycleBinW(paths.front().c_str(), &info)) ? info.i64NumItems : -1;
    };
    // Counted only when recycling, so a permanent delete never marks records as recycled.
    const int64_t before = recycle ? binCount() : -1;
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner_;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = static_cast<FILEOP_FLAGS>(FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI |
                                          (recycle ? FOF_ALLOWUNDO : 0));
    const int code = SHFileOperationW(&op);
    // A non-zero return becomes the pass's result as a Win32 HRESULT.
    if (code != 0) context.result = HRESULT_FROM_WIN32(static_cast<DWORD>(code));
    if (op.fAnyOperationsAborted) context.aborted = true;
    std::vector<FileOpRecord> records;
    int64_t gone = 0;
    for (const std::wstring& path : paths) {
        // Each path's success is judged by whether it is gone from disk, whatever the return code.
        // A path still there carries the call's error, or E_FAIL when the call succeeded.
        const bool removed = !Exists(path);
        gone += removed ? 1 : 0;
        records.push_back({path, removed ? S_OK : (code != 0 ? context.result : E_FAIL), L""});
    }
    const int64_t after = recycle ? binCount() : -1;
    // If 3 paths are gone and the bin grew from 10 to 13, all three successful records get target
    // "*". If it grew only to 12, or either count was unreadable, none do.
    if (recycle && before >= 0 && after - before >= gone) {
        for (FileOpRecord& record : records)
            if (SUCCEEDED(record.result)) record.target = L"*";
    }
    context.deletes.insert(context.deletes.end(), records.begin(), records.end());
}

bool ShellFileOperations::ListRecycleBin(std::vector<RecycleBinItem>& items) {
    // Both outputs are cleared first, and every failure return below comes before any item is
    // added, so a failure leaves both empty.
    items.clear();
    bin_.clear();
    ComPtr<IShellItem> bin;
    if (FAILED(SHGetKnownFolderItem(FOLDERID_RecycleBinFolder, KF_FLAG_DEFAULT, nullptr, IID_PPV_ARGS(&bin))))
        return false;
    // The folder road is taken only when ListByItems cannot bind its enumerator.
    if (ListByItems(bin.Get(), items)) return true;
    return ListByFolder(items);
}

bool ShellFileOperations::ListByItems(IShellItem* bin, std::vector<RecycleBinItem>& items) {
    ComPtr<IEnumShellItems> items_enum;
    if (FAILED(bin->BindToHandler(nullptr, BHID_EnumItems, IID_PPV_ARGS(&items_enum)))) return false;
    // The guard caps the loop at a million items in case the enumerator never ends.
    for (int guard = 0; guard < 1'000'000; ++guard) {
        ComPtr<IShellItem> item;
        // Anything but S_OK, including S_FALSE at the end, stops the listing.
        if (items_enum->Next(1, &item, nullptr) != S_OK) break;
        ComPtr<IShellItem2> item2;
        if (FAILED(item.As(&item2))) continue;
        RecycleBinItem entry;
        UniqueCoTaskString from, name, ext;
        // An item without its original folder or its name is left out of both items and bin_, so
        // the two stay in step.
        if (FAILED(item2->GetString(kDisplacedFrom, from.put())) || !from) continue;
        if (FAILED(item2->GetDisplayName(SIGDN_PARENTRELATIVEEDITING, name.put())) || !name) continue;
        entry.fromFolder = from.get();
        entry.name = name.get();
        // Extension and deletion time are optional; when missing, the entry keeps its defaults.
        if (SUCCEEDED(item2->GetString(PKEY_FileExtension, ext.put())) && ext) entry.extension = ext.get();
        FILETIME deleted{};
        if (SUCCEEDED(item2->GetFileTime(kDisplacedDate, &deleted))) entry.deleted = Ticks(deleted);
        items.push_back(std::move(entry));
        // Only the shell item is held: on this road MoveBack restores through
        // IFileOperation::MoveItem, or the item's UI object.
        bin_.push_back(BinItem{item, nullptr, {}});
    }
    return true;
}

bool ShellFileOperations::ListByFolder(std::vector<RecycleBinItem>& items) {
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(&desktop))) return false;
    UniquePidl binPidl;
    // The Recycle Bin's absolute ID list, needed again below to build each item's full ID list.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, binPidl.put()))) return false;
    ComPtr<IShellFolder2> folder;
    if (FAILED(desktop->BindToObject(binPidl.get(), nullptr, IID_PPV_ARGS(&folder)))) return false;
    ComPtr<IEnumIDList> children;
    // S_FALSE and a null enumerator both count as a failure of this road.
    if (folder->EnumObjects(owner_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &children) != S_OK ||
        !children)
        return false;

    // The columns of the original folder and the deletion date, by property when
    // the folder maps them, else by their English headings.
    int fromColumn = -1, dateColumn = -1;
    // At most 32 columns are probed, and the first failing GetDetailsOf ends the scan.
    for (UINT column = 0; column < 32; ++column) {
        SHELLDETAILS details{};
        if (FAILED(folder->GetDetailsOf(nullptr, column, &details))) break;
        SHCOLUMNID id{};
        // A column mapped to the displaced set is set by its pid and skips the heading test, so a
        // property match wins over a heading match in either order.
        if (SUCCEEDED(folder->MapColumnToSCID(column, &id)) && id.fmtid == kDisplacedGuid) {
            if (id.pid == 2) fromColumn = static_cast<int>(column);
            if (id.pid == 3) dateColumn = static_cast<int>(column);
            continue;
        }
        const std::wstring heading = StrRetText(details.str, nullptr);
        if (fromColumn < 0 && _wcsicmp(heading.c_str(), L"Original location") == 0) fromColumn = static_cast<int>(column);
        if (dateColumn < 0 && _wcsicmp(heading.c_str(), L"Date deleted") == 0) dateColumn = static_cast<int>(column);
    }

    for (int guard = 0; guard < 1'000'000; ++guard) {
        UniqueChildPidl child;
        if (children->Next(1, child.put(), nullptr) != S_OK || !child) break;
        RecycleBinItem entry;
        ScopedVariant value;
        SHCOLUMNID fromId{kDisplacedGuid, 2};
        // For each item the property is tried first and the column text is the fallback.
        if (SUCCEEDED(folder->GetDetailsEx(child.get(), &fromId, value.put())) && value->vt == VT_BSTR &&
            value->bstrVal)
            entry.fromFolder = value->bstrVal;
        SHELLDETAILS details{};
        if (entry.fromFolder.empty() && fromColumn >= 0 &&
            SUCCEEDED(folder->GetDetailsOf(child.get(), static_cast<UINT>(fromColumn), &details)))
            entry.fromFolder = StrRetText(details.str, child.get());
        // An item with no original folder is skipped, keeping items and bin_ in step.
        if (entry.fromFolder.empty()) continue;

        STRRET nameRet{};
        if (SUCCEEDED(folder->GetDisplayNameOf(child.get(), SHGDN_INFOLDER | SHGDN_FOREDITING, &nameRet)))
            entry.name = StrRetText(nameRet, child.get());
        if (entry.name.empty()) continue;

        SHCOLUMNID dateId{kDisplacedGuid, 3};
        // The VT_DATE value is taken as UTC; the column text below is treated as local time.
        if (SUCCEEDED(folder->GetDetailsEx(child.get(), &dateId, value.put())) && value->vt == VT_DATE) {
            SYSTEMTIME utc{};
            FILETIME ft{};
            if (VariantTimeToSystemTime(value->date, &utc) && SystemTimeToFileTime(&utc, &ft)) entry.deleted = Ticks(ft);
        }
        // The column text is parsed only when the property gave no time; text that cannot be
        // parsed leaves 0.
        if (entry.deleted == 0 && dateColumn >= 0 &&
            SUCCEEDED(folder->GetDetailsOf(child.get(), static_cast<UINT>(dateColumn), &details)))
            entry.deleted = LocalDateTicks(StrRetText(details.str, child.get()));

        BinItem held;
        // From the full ID list: not every shell offers SHCreateItemWithParent.
        if (UniquePidl full{ILCombine(binPidl.get(), child.get())})
            SHCreateItemFromIDList(full.get(), IID_PPV_ARGS(&held.item));
        held.parent = folder;
        // The child ID list is copied byte for byte at the size ILGetSize reports, because child
        // is freed at the end of this iteration.
        const UINT size = ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(child.get()));
        const BYTE* bytes = reinterpret_cast<const BYTE*>(child.get());
        held.childPidl.assign(bytes, bytes + size);
        items.push_back(std::move(entry));
        bin_.push_back(std::move(held));
    }
    return true;
}

// The item's own Restore command, found by its verb or, where the shell gives
// the command no verb, by its menu text, and invoked by its menu id.
bool ShellFileOperations::InvokeRestore(const BinItem& held) {
    ComPtr<IContextMenu> menu;
    // The parent folder and child ID list come first; the shell item's UI object is the fallback,
    // and it is the only route for items from ListByItems, whose parent is null.
    if (held.parent && !held.childPidl.empty()) {
        PCUITEMID_CHILD child = reinterpret_cast<PCUITEMID_CHILD>(held.childPidl.data());
        held.parent->GetUIObjectOf(owner_, 1, &child, IID_IContextMenu, nullptr, &menu);
    }
    if (!menu && held.item) held.item->BindToHandler(nullptr, BHID_SFUIObject, IID_PPV_ARGS(&menu));
    if (!menu) return false;
    UniqueMenu popup(CreatePopupMenu());
    if (!popup) return false;
    // Command ids start at 1, so items with a lower id are skipped; a command's offset is its id
    // minus kFirst.
    constexpr UINT kFirst = 1;
    bool invoked = false;
    // 0x7FFF is the highest id the menu may use.
    if (SUCCEEDED(menu->QueryContextMenu(popup.get(), 0, kFirst, 0x7FFF, CMF_NORMAL))) {
        const int count = GetMenuItemCount(popup.get());
        for (int i = 0; i < count && !invoked; ++i) {
            wchar_t text[256] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
            info.dwTypeData = text;
            // One unit less than the buffer, so the text always ends in a zero.
            info.cch = 255;
            if (!GetMenuItemInfoW(popup.get(), static_cast<UINT>(i), TRUE, &info) || info.wID < kFirst) continue;
            const UINT offset = info.wID - kFirst;
            wchar_t verb[64] = {};
            const bool verbMatches =
                SUCCEEDED(menu->GetCommandString(offset, GCS_VERBW, nullptr, reinterpret_cast<LPSTR>(verb), 63)) &&
                _wcsicmp(verb, L"undelete") == 0;
            std::wstring label;
            // Ampersands are dropped so that "&Restore" compares equal to "Restore".
            for (const wchar_t* c = text; *c; ++c)
                if (*c != L'&') label += *c;
            if (!verbMatches && _wcsicmp(label.c_str(), L"Restore") != 0) continue;
            CMINVOKECOMMANDINFO invoke{};
            invoke.cbSize = sizeof invoke;
            invoke.fMask = CMIC_MASK_FLAG_NO_UI;
            invoke.hwnd = owner_;
            // Invoked by its offset through MAKEINTRESOURCEA, which works where the command has no
            // verb.
            invoke.lpVerb = MAKEINTRESOURCEA(offset);
            invoke.nShow = SW_SHOWNORMAL;
            // The loop ends at the first successful invoke; a failing invoke lets later items be
            // tried.
            invoked = SUCCEEDED(menu->InvokeCommand(&invoke));
        }
    }
    return invoked;
}

bool ShellFileOperations::MoveBack(const std::vector<MoveBackRequest>& requests,
                                   std::vector<MoveBackState>& states) {
    // Every state starts as Refused; only queued moves, unusable folders and restored items change
    // it.
    states.assign(requests.size(), MoveBackState::Refused);
    ComPtr<IFileOperation> op;
    // Returns false only when the file operation cannot be created, and then every state stays
    // Refused.
    if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op)))) return false;
    op->SetOwnerWindow(owner_);
    op->SetOperationFlags(kRestoreFlags);
    std::vector<size_t> unsupported;
    bool queued = false;
    for (size_t i = 0; i < requests.size(); ++i) {
        const MoveBackRequest& request = requests[i];
        ComPtr<IShellItem> folder;
        // An index past the end of bin_ is reported like an unusable folder.
        if (request.item >= bin_.size() ||
            FAILED(SHCreateItemFromParsingName(request.folder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
            states[i] = MoveBackState::FolderUnusable;
            continue;
        }
        const BinItem& held = bin_[request.item];
        // A missing shell item is handled like a shell that does not implement MoveItem.
        const HRESULT hr = held.item ? op->MoveItem(held.item.Get(), folder.Get(), request.name.c_str(), nullptr)
                                     : E_NOTIMPL;
        if (SUCCEEDED(hr)) {
            states[i] = MoveBackState::Queued;
            queued = true;
        } else if (hr == E_NOTIMPL) {
            unsupported.push_back(i);
        }
    }
    // The result of PerformOperations is not read: Queued means handed to the shell, not confirmed
    // as moved.
    if (queued) op->PerformOperations();
    // Where the file operation cannot move, the Restore command puts the item
    // back where it came from, which the match made the requested place.
    for (size_t i : unsupported) {
        // Restore is tried only for the E_NOTIMPL requests, after the file operation has run.
        if (InvokeRestore(bin_[requests[i].item])) states[i] = MoveBackState::Queued;
    }
    // True even when nothing moved; callers read the per-request states.
    return true;
}

// Recognises AM and PM words, dotted or not, in any letter case; any other word is not a marker.
bool IsAmPm(const std::wstring& word, bool& pm) {
    if (_wcsicmp(word.c_str(), L"AM") == 0 || _wcsicmp(word.c_str(), L"A.M.") == 0) {
        pm = false;
        return true;
    }
    if (_wcsicmp(word.c_str(), L"PM") == 0 || _wcsicmp(word.c_str(), L"P.M.") == 0) {
        pm = true;
        return true;
    }
    return false;
}

}  // namespace

// Splits the text into runs of digits and runs of letters; every other character only separates.
// Any word that is not an AM or PM marker rejects the whole text, so month names fail.
bool ParseShellDateText(const std::wstring& text, SYSTEMTIME& local, bool& hasSeconds) {
    std::vector<std::pair<uint32_t, size_t>> numbers;  // value, digit count
    std::optional<bool> pm;
    for (size_t i = 0; i < text.size();) {
        wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            uint32_t value = 0;
            size_t digits = 0;
            while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
                // Only the first nine digits are accumulated, so a very long run cannot overflow
                // uint32_t; the digit count still counts them all.
                if (digits < 9) value = value * 10 + static_cast<uint32_t>(text[i] - L'0');
                ++digits;
                ++i;
            }
            numbers.emplace_back(value, digits);
        } else if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) {
            std::wstring word;
            while (i < text.size() && ((text[i] >= L'A' && text[i] <= L'Z') || (text[i] >= L'a' && text[i] <= L'z') ||
                                       text[i] == L'.'))
                word += text[i++];
            bool isPm = false;
            if (!IsAmPm(word, isPm)) return false;
            pm = isPm;
        } else {
            ++i;
        }
    }
    // Five numbers are the date plus hour and minute; six add seconds.
    if (numbers.size() != 5 && numbers.size() != 6) return false;
    uint32_t year, month, day;
    size_t yearDigits;
    // A first number with three or more digits is a year, so the order is year, month, day.
    if (numbers[0].second > 2) {
        year = numbers[0].first, month = numbers[1].first, day = numbers[2].first;
        yearDigits = numbers[0].second;
    } else {
        // Otherwise the year comes third, and the month comes first when an AM or PM marker is
        // present or the first number is 12 or less: 5/3 reads as month 5, day 3, while 25/3 reads
        // as day 25, month 3.
        if (pm.has_value() || numbers[0].first <= 12) month = numbers[0].first, day = numbers[1].first;
        else day = numbers[0].first, month = numbers[1].first;
        year = numbers[2].first;
        yearDigits = numbers[2].second;
    }
    // A year of one or two digits gets 2000 added, so 24 becomes 2024.
    if (yearDigits <= 2) year += 2000;
    uint32_t hour = numbers[3].first, minute = numbers[4].first;
    uint32_t second = numbers.size() == 6 ? numbers[5].first : 0;
    if (pm) {
        if (hour < 1 || hour > 12) return false;
        // Converts the 12-hour clock: 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        hour = hour % 12 + (*pm ? 12 : 0);
    }
    // The year range is what SYSTEMTIME and FILETIME can hold.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    // A fresh struct, so day of week and milliseconds are zero.
    local = SYSTEMTIME{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    FILETIME check{};
    if (!SystemTimeToFileTime(&local, &check)) return false;  // e.g. 31 February
    hasSeconds = numbers.size() == 6;
    return true;
}

bool HasRecycleBin(const std::wstring& path) {
    // The path is copied into a zeroed fixed buffer, cut at 1039 units so it stays
    // zero-terminated, because PathStripToRootW edits in place.
    wchar_t root[1040] = {};
    path.copy(root, 1039);
    if (!PathStripToRootW(root)) return false;
    // Only fixed drives count; any other drive type returns false here.
    if (GetDriveTypeW(root) != DRIVE_FIXED) return false;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(SHQueryRecycleBinW(root, &info));
}

std::unique_ptr<FileOperations> MakeShellFileOperations(HWND owner) {
    return std::make_unique<ShellFileOperations>(owner);
}
