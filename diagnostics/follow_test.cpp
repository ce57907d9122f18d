/*
 * Drives the file tracker, together with the catalog, the edit store and the library index,
 * through a scripted series of moves, renames, copies and deletions inside a private folder under
 * the temporary folder. After each scan it checks whether favourites, hidden marks, album
 * membership, recipes and fingerprint rows followed a photo or stayed put. FollowRun::Run hashes
 * the user's real data files, picks eight JPEG sources of distinct sizes, builds the fixture and
 * points the data folders at it. It then runs Scenarios, appends the follow log, deletes the
 * fixture and hashes the real files again. Scenarios shares state from step to step, so the order
 * of its sections matters.
 */
#include "diagnostics/follow_test.h"

#include <windows.h>
#include <knownfolders.h>

#include <map>
#include <set>
#include <utility>

#include "base/file_exists.h"
#include "base/known_folder.h"
#include "base/number_format.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "library/index/file_tracker.h"
#include "library/index/library_index.h"
#include "library/index/tracker_files.h"
#include "photo/catalog.h"
#include "photo/data_dirs.h"
#include "photo/extensions.h"
#include "photo/folder_listing.h"
#include "photo/text_store.h"

namespace {

using DigestMap = std::map<std::wstring, std::wstring>;

// ---- Fixture operations.

// Every folder of the path from its fourth character on; existing ones are fine.
void MakeDirectoryChain(const std::wstring& path) {
    // Starting at index 3 skips a drive prefix such as "C:\". For "C:\t\x\y" it creates "C:\t",
    // then "C:\t\x", then "C:\t\x\y"; the i == size case covers the last folder, which has no
    // trailing backslash. Failures, including folders that already exist, are ignored.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

// For example, "C:\t\a.jpg" gives "C:\t".
std::wstring ParentFolder(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

// Depth first: each file has its attributes cleared so read-only copies can be deleted, each
// subfolder is emptied by recursion, and then the folder itself is removed. Every failure is
// ignored.
void DeleteTreeRecursive(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTreeRecursive(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    // The search handle is closed before RemoveDirectoryW, so no open search is left on the folder
    // being removed.
    find.reset();
    RemoveDirectoryW(folder.c_str());
}

// SHA-256 of the whole file as 64 hex digits; nothing when it cannot be read.
// Full sharing: the program's own stores may be open elsewhere.
bool FileSha256Hex(const std::wstring& path, std::wstring& hex) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FileDigest digest;
    // A digest that is not exactly 64 characters counts as unreadable.
    if (!file || !HashOpenFileSha256(file.get(), digest) || digest.sha256.size() != 64) return false;
    hex = WideFromUtf8(digest.sha256);
    return true;
}

// When the file cannot be hashed, the given placeholder text stands in. This way an absent or
// unreadable file still has an entry that the before and after maps can compare.
std::wstring DigestText(const std::wstring& path, const wchar_t* unreadable) {
    std::wstring hex;
    return FileSha256Hex(path, hex) ? hex : std::wstring(unreadable);
}

// The user's own data files, from the known folders whatever the override says.
DigestMap ListRealDataFiles() {
    DigestMap files;
    // Only files directly in the roaming folder are hashed; subfolders are skipped.
    const std::wstring roaming = KnownFolderPath(FOLDERID_RoamingAppData);
    if (!roaming.empty()) {
        const std::wstring folder = roaming + L"\\Velisk";
        WIN32_FIND_DATAW entry{};
        UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
        if (find) {
            do {
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                const std::wstring path = folder + L"\\" + entry.cFileName;
                files[path] = DigestText(path, L"(读不了)");
            } while (FindNextFileW(find.get(), &entry));
        }
    }
    const std::wstring local = KnownFolderPath(FOLDERID_LocalAppData);
    const std::wstring library = local + L"\\Velisk\\library.txt";
    // library.txt always gets an entry, marked as absent when it is missing. So if it appears or
    // disappears during the run, the two maps differ.
    files[library] = DigestText(library, L"(没有)");
    return files;
}

// Anything that ReadFileAnswer does not report as a plain file returns false and leaves both
// outputs untouched.
bool ProbeFileSizeTime(const std::wstring& path, uint64_t& size, uint64_t& lastWrite) {
    const FileAnswer answer = ReadFileAnswer(path);
    if (answer.kind != FileAnswer::Kind::File) return false;
    size = answer.size;
    lastWrite = answer.lastWrite;
    return true;
}

// Flag 0 means an existing target is not replaced, and a move across volumes is not turned into a
// copy.
bool MoveTestFile(const std::wstring& from, const std::wstring& to) {
    MakeDirectoryChain(ParentFolder(to));
    return MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
}

// Exclusive-or of one byte with 0x5A, in place: same size, other content.
bool FlipByte(const std::wstring& path, uint64_t offset) {
    // The file is opened with no sharing, so nothing else can change it between the read and the
    // write-back.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    unsigned char byte = 0;
    DWORD done = 0;
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !ReadFile(file.get(), &byte, 1, &done, nullptr) ||
        done != 1)
        return false;
    // For example, 0x41 becomes 0x1B. Because 0x5A is non-zero, the byte always changes.
    byte ^= 0x5A;
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && WriteFile(file.get(), &byte, 1, &done, nullptr) &&
           done == 1;
}

// ---- One run.

class FollowRun {
public:
    // Runs one follow test. source_ is the folder of sample photos, and temp_ is the temporary
    // folder without a trailing backslash; every fixture path is built from temp_ in Run.
    FollowRun(std::wstring source, std::wstring temp) : source_(std::move(source)), temp_(std::move(temp)) {}
    int Run();

private:
    void Check(bool ok, const std::wstring& text) {
        // The conditional picks which counter to increment by reference.
        ++(ok ? passed_ : failed_);
        Note(std::wstring(ok ? L"[通过] " : L"[失败] ") + text);
    }
    void Note(const std::wstring& text) {
        // When the report failed to open, lines are dropped, but Check still counts passes and
        // failures.
        if (report_.IsOpen()) report_.Write(text + L"\n");
    }
    bool ChooseSources();
    void CopySourcePhoto(size_t index, const std::wstring& to) {
        MakeDirectoryChain(ParentFolder(to));
        // Clearing a leftover target's attributes first lets CopyFileW overwrite a read-only copy
        // from an earlier step. Copy failures are not reported; a later check shows them.
        SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        CopyFileW(sources_[index].c_str(), to.c_str(), FALSE);
        // A read-only sample must not make its copy undeletable.
        SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    void CopyAsFavourite(size_t index, const std::wstring& to) {
        CopySourcePhoto(index, to);
        TheCatalog().SetFavorite(to, true, true);
    }
    MovePairs ScanAllIndexed();
    MovePairs ScanGivenPaths(const std::vector<std::wstring>& paths);
    // Passes an empty file list, so the tracker only sees its existing records. The scenarios call
    // this right after adding a record, so that record gets its fingerprint.
    MovePairs ScanRecordsOnly() { return ScanAndApplySync(BuildScanRequest({})); }
    static bool AlbumHasPath(const std::wstring& name, const std::wstring& path);
    static bool IndexHasPath(const std::wstring& path);
    void ReloadStores();
    void Scenarios();
    void CopyFollowLog();

    std::wstring source_;
    std::wstring temp_;
    std::wstring root_, data_, folderA_, folderB_, drive_, outside_;
    std::vector<std::wstring> sources_;
    std::vector<std::wstring> sourceDigests_;
    ReportFile report_;
    int32_t passed_ = 0;
    int32_t failed_ = 0;
};

bool FollowRun::ChooseSources() {
    std::vector<FollowSourceCandidate> candidates;
    // An empty folder would list the current one.
    if (!source_.empty()) {
        for (const std::wstring& path : ListImagesInFolder(source_)) {
            FollowSourceCandidate candidate{path, IsJpegExt(path)};
            uint64_t lastWrite = 0;
            if (candidate.jpeg) candidate.probed = ProbeFileSizeTime(path, candidate.size, lastWrite);
            candidates.push_back(std::move(candidate));
        }
    }
    sources_ = ChooseFollowSources(candidates);
    return sources_.size() == kFollowSourceCount;
}

// Rescans the catalog's library folders and hands every indexed path, with its size, to the
// tracker. Files in outside_ are not in a library folder, so moving a photo there makes its record
// look lost.
MovePairs FollowRun::ScanAllIndexed() {
    LibraryIndex& index = TheLibraryIndex();
    index.ScanNow(TheCatalog().folders);
    std::vector<std::pair<std::wstring, uint64_t>> files;
    for (const LibraryRecord& record : index.Snapshot()) files.emplace_back(record.path, record.size);
    return ScanAndApplySync(BuildScanRequest(std::move(files)));
}

MovePairs FollowRun::ScanGivenPaths(const std::vector<std::wstring>& paths) {
    std::vector<std::pair<std::wstring, uint64_t>> files;
    // Only the named paths are passed, each with size 0, as when a file is opened directly.
    for (const std::wstring& path : paths) files.emplace_back(path, 0);
    return ScanAndApplySync(BuildScanRequest(std::move(files)));
}

bool FollowRun::AlbumHasPath(const std::wstring& name, const std::wstring& path) {
    const CatalogContent::Album* album = TheCatalog().FindAlbum(name);
    if (!album) return false;
    for (const std::wstring& member : album->members)
        if (SamePathKey(member, path)) return true;
    return false;
}

bool FollowRun::IndexHasPath(const std::wstring& path) {
    for (const LibraryRecord& record : TheLibraryIndex().Snapshot())
        if (SamePathKey(record.path, path)) return true;
    return false;
}

// The catalog is reloaded from disk and the edit and tracker state are reset, so later checks see
// what was saved, not what was held in memory.
void FollowRun::ReloadStores() {
    TheCatalog().Load();
    TheEditStore().Reset();
    ResetTrackerState();
}

void FollowRun::Scenarios() {
    Catalog& catalog = TheCatalog();
    EditStore& edits = TheEditStore();
    const std::wstring album = L"测试相册";
    Recipe recipe;
    // A recipe with two non-zero sliders, so the edit store holds a real entry for each photo it
    // is set on.
    recipe.sliders[SliderIndexOfKey(L"exp")] = 0.5f;
    recipe.sliders[SliderIndexOfKey(L"sat")] = 0.2f;
    auto fav = [&](const std::wstring& path) { return catalog.IsFavorite(path); };
    auto hidden = [&](const std::wstring& path) { return catalog.IsHidden(path); };
    auto edited = [&](const std::wstring& path) { return edits.Has(path); };
    auto inAlbum = [&](const std::wstring& path) { return AlbumHasPath(album, path); };

    // A, B and drive_ are the three library folders written to catalog.txt below; outside_ is not
    // a library folder.
    const std::wstring& A = folderA_;
    const std::wstring& B = folderB_;
    const std::wstring legacy = A + L"\\legacy.jpg", legacy2 = A + L"\\legacy-renamed.jpg";
    const std::wstring a = A + L"\\a.jpg", a2 = A + L"\\a-改名.jpg";
    const std::wstring b = A + L"\\sub1\\b.jpg", b2 = B + L"\\挪过来\\b.jpg";
    const std::wstring same = A + L"\\dup\\same.jpg", other = B + L"\\dup\\other.jpg";
    const std::wstring zzz = B + L"\\new\\zzz.jpg", newSame = B + L"\\new\\same.jpg";
    const std::wstring d = A + L"\\d.jpg", d1 = B + L"\\d1.jpg", d2 = B + L"\\d2.jpg";
    const std::wstring e = A + L"\\e.jpg", eStart = B + L"\\diff\\e.jpg", eMid = B + L"\\diff\\e-mid.jpg",
                       eTail = B + L"\\diff\\e-tail.jpg", eExact = B + L"\\diff\\e-exact.jpg";
    const std::wstring f = A + L"\\f.jpg", fCopy = B + L"\\f-copy.jpg";
    const std::wstring g = drive_ + L"\\g.jpg", gCopy = B + L"\\g-拷贝.jpg";
    const std::wstring unplugged = drive_ + L"-拔掉";

    // Old data: a catalog and a recipe written before there was a fingerprint table.
    CopySourcePhoto(0, legacy);
    {
        ReportFile file;
        file.Open(data_ + L"\\catalog.txt", ReportMode::Replace);
        file.Write(L"setup\tdone\nfolder\t" + A + L"\nfolder\t" + B + L"\nfolder\t" + drive_ + L"\nfav\t" +
                   ToLowerPath(legacy) + L"\n");
        file.Close();
        ReportFile editsFile;
        editsFile.Open(data_ + L"\\edits.txt", ReportMode::Replace);
        editsFile.Write(ToLowerPath(legacy) + L"\t" + RecipeToString(recipe) + L"\n");
        editsFile.Close();
    }
    ReloadStores();
    Check(catalog.folders.size() == 3 && fav(legacy) && edited(legacy) && !PathExists(data_ + L"\\fingerprints.txt"),
          L"7. 旧格式数据读进来了（3 个图库文件夹、收藏、配方，没有指纹表）");
    // The legacy photo gets its fingerprint at this scan. The rename check further down relies on
    // that row.
    ScanAllIndexed();
    Check(HasFingerprintRow(legacy) && PathExists(data_ + L"\\fingerprints.txt"), L"7. 原文件在：扫描时补上了指纹");

    // Rename.
    CopySourcePhoto(1, a);
    edits.Set(a, recipe);
    catalog.SetFavorite(a, true, true);
    catalog.AddPathsToAlbum(album, {a});
    ScanRecordsOnly();
    Check(HasFingerprintRow(a), L"1. 新加记录后补了指纹");
    std::wstring digestBefore, digestAfter;
    uint64_t sizeBefore = 0, timeBefore = 0, sizeAfter = 0, timeAfter = 0;
    // The digest, size and modification time are captured before the move, to prove the tracker
    // only read the file.
    const bool noted = FileSha256Hex(a, digestBefore) && ProbeFileSizeTime(a, sizeBefore, timeBefore);
    MoveTestFile(a, a2);
    // Only the new name is offered, so exactly one move must come back.
    MovePairs moves = ScanGivenPaths({a2});
    Check(moves.size() == 1 && edited(a2) && fav(a2) && inAlbum(a2), L"1. 改名后配方、收藏、相册都跟到了新名字");
    Check(!edited(a) && !fav(a) && !inAlbum(a), L"1. 旧名字上不再有记录");
    Check(HasFingerprintRow(a2) && !HasFingerprintRow(a), L"1. 指纹表也改到了新路径");
    Check(noted && FileSha256Hex(a2, digestAfter) && ProbeFileSizeTime(a2, sizeAfter, timeAfter) &&
              digestAfter == digestBefore && sizeAfter == sizeBefore && timeAfter == timeBefore,
          L"1. 照片文件内容和修改时间都没变（只读不写）");
    ReloadStores();
    // ReloadStores resets the tracker, so its fingerprints are read back from fingerprints.txt
    // before the checks below.
    LoadTrackerFingerprints();
    Check(fav(a2) && inAlbum(a2) && !fav(a) && !inAlbum(a), L"1. 重新读 catalog.txt：收藏、相册在新路径上");
    Check(edited(a2) && !edited(a), L"1. 重新读 edits.txt：配方在新路径上");
    Check(HasFingerprintRow(a2) && !HasFingerprintRow(a), L"1. 重新读 fingerprints.txt：指纹在新路径上");

    // Old data under a new name.
    MoveTestFile(legacy, legacy2);
    moves = ScanAllIndexed();
    Check(moves.size() == 1 && fav(legacy2) && edited(legacy2) && !fav(legacy),
          L"7. 旧数据补了指纹之后改名：扫描时收藏、配方跟了过去");

    // Moved to another library folder.
    CopyAsFavourite(2, b);
    catalog.AddPathsToAlbum(album, {b});
    ScanRecordsOnly();
    MoveTestFile(b, b2);
    moves = ScanAllIndexed();
    Check(moves.size() == 1 && fav(b2) && inAlbum(b2) && !fav(b) && !inAlbum(b),
          L"2. 挪到另一个图库文件夹：收藏、相册跟了过去");
    // a2 was added to the album before b, so the members must be a2 then b2 with no duplicates.
    const CatalogContent::Album* members = catalog.FindAlbum(album);
    Check(members && members->members.size() == 2 && SamePathKey(members->members[0], a2) &&
              SamePathKey(members->members[1], b2),
          L"2. 相册里的顺序没变，也没有重复");

    // Duplicates and ambiguity.
    CopySourcePhoto(3, same);
    CopySourcePhoto(3, other);
    catalog.SetFavorite(same, true, true);
    catalog.SetHidden(other, true, true);
    ScanRecordsOnly();
    MoveTestFile(same, outside_ + L"\\same.jpg");
    MoveTestFile(other, outside_ + L"\\other.jpg");
    ScanAllIndexed();
    Check(IsMarkedLost(same) && IsMarkedLost(other), L"3. 两份拷贝都挪走了：都标成走失");
    // zzz matches both lost records but shares a name with neither, so nothing moves. newSame
    // shares its name with same.jpg, so only that record moves, and other stays lost.
    CopySourcePhoto(3, zzz);
    moves = ScanAllIndexed();
    Check(moves.empty() && !fav(zzz) && !hidden(zzz) && fav(same) && hidden(other),
          L"3. 一个指纹对上两条走失记录、文件名都不同：不搬");
    DeleteFileW(zzz.c_str());
    CopySourcePhoto(3, newSame);
    moves = ScanAllIndexed();
    Check(moves.size() == 1 && fav(newSame) && !hidden(newSame) && !fav(same) && hidden(other) && IsMarkedLost(other),
          L"3. 文件名相同的那条（same.jpg 的收藏）搬过去了，另一份（other.jpg 的隐藏）留在原路径");
    // Here one lost record matches two new identical files with different names, so nothing moves.
    // After d2 is deleted, opening d1 directly resolves the match.
    CopyAsFavourite(4, d);
    ScanRecordsOnly();
    MoveTestFile(d, outside_ + L"\\d.jpg");
    CopySourcePhoto(4, d1);
    CopySourcePhoto(4, d2);
    moves = ScanAllIndexed();
    Check(moves.empty() && fav(d) && !fav(d1) && !fav(d2), L"3. 一条走失记录对上两个新文件、文件名都不同：不搬");
    DeleteFileW(d2.c_str());
    moves = ScanGivenPaths({d1});
    Check(moves.size() == 1 && fav(d1) && !fav(d), L"3. 拷贝只剩一份后，直接打开它：认出来了，收藏搬过去");

    // Same size, other content: one byte changed in each sampled block.
    CopyAsFavourite(5, e);
    ScanRecordsOnly();
    const std::wstring eMoved = outside_ + L"\\e.jpg";
    MoveTestFile(e, eMoved);
    uint64_t n = 0, eTime = 0;
    // n is the file's size. Sources are larger than kFollowSourceMinBytes, so offsets 1000, n/2
    // and n-10 all fall inside the file and are distinct.
    ProbeFileSizeTime(eMoved, n, eTime);
    CopySourcePhoto(5, eStart);
    CopySourcePhoto(5, eMid);
    CopySourcePhoto(5, eTail);
    FlipByte(eStart, 1000);
    FlipByte(eMid, n / 2);
    FlipByte(eTail, n - 10);
    const int32_t computedBefore = ComputedFingerprintCount();
    moves = ScanAllIndexed();
    // All sources have different sizes, so only the three altered copies share e's size. Exactly 3
    // fingerprint computations in this scan shows that files of other sizes were never opened.
    const int32_t k = ComputedFingerprintCount() - computedBefore;
    Check(moves.empty() && fav(e) && !fav(eStart) && !fav(eMid) && !fav(eTail),
          L"4. 大小一样、内容不同（开头 / 中间 / 末尾各改一个字节）：都不搬");
    Check(k == 3, L"4. 只给大小对得上的 3 个文件算了指纹，别的文件没打开（实际算了 " + WideDecimalText(k) + L" 次）");
    CopySourcePhoto(5, eExact);
    moves = ScanAllIndexed();
    Check(moves.size() == 1 && fav(eExact) && !fav(e), L"4. 一模一样的那份出现后才搬");

    // A copy while the first file is present, and moving back.
    CopyAsFavourite(6, f);
    ScanRecordsOnly();
    CopySourcePhoto(6, fCopy);
    moves = ScanAllIndexed();
    Check(moves.empty() && !IsMarkedLost(f) && fav(f) && !fav(fCopy), L"5. 原文件还在时出现一份拷贝：不算走失，不搬");
    DeleteFileW(fCopy.c_str());
    const std::wstring fMoved = outside_ + L"\\f.jpg";
    MoveTestFile(f, fMoved);
    ScanAllIndexed();
    Check(IsMarkedLost(f), L"5. 挪走后标成走失");
    MoveTestFile(fMoved, f);
    moves = ScanAllIndexed();
    Check(moves.empty() && !IsMarkedLost(f) && HasFingerprintRow(f) && fav(f), L"5. 挪回原路径：不再算走失，记录照旧");

    // The library root missing, as a removable drive unplugged.
    CopyAsFavourite(7, g);
    ScanRecordsOnly();
    // Renaming the whole drive_ root stands in for an unplugged drive. The checks below expect
    // that records under a missing root are neither marked lost nor purged.
    Check(MoveFileExW(drive_.c_str(), unplugged.c_str(), 0) != FALSE, L"6. 把图库根文件夹整个挪开（模拟移动硬盘拔掉）");
    ScanAllIndexed();
    Check(!IsMarkedLost(g) && HasFingerprintRow(g) && fav(g), L"6. 根文件夹不在：不标走失");
    BackdateLostSince(g, 100);
    ScanAllIndexed();
    Check(HasFingerprintRow(g) && fav(g), L"6. 根文件夹不在：走失 100 天的也不清理");
    if (const wchar_t letter = FreeDriveLetter(GetLogicalDrives())) {
        const std::wstring q = std::wstring(1, letter) + L":\\照片\\q.jpg";
        catalog.SetFavorite(q, true, true);
        // q sits on a drive letter that is currently unused, with a hand-made fingerprint row, so
        // its root is missing as well. Its favourite is cleared afterwards so it does not touch
        // later checks.
        PutFingerprintRow(q, {123456, 1, std::string(64, 'a'), 0});
        ScanAllIndexed();
        Check(!IsMarkedLost(q) && HasFingerprintRow(q), L"6. 盘符 " + std::wstring(1, letter) + L": 不在：不标走失");
        BackdateLostSince(q, 100);
        ScanAllIndexed();
        Check(HasFingerprintRow(q) && fav(q), L"6. 盘符不在：走失 100 天的也不清理");
        catalog.SetFavorite(q, false, true);
    } else {
        Note(L"（没有空闲盘符，跳过盘符不在的检查）");
    }
    // The drive folder is put back so g is found again.
    MoveFileExW(unplugged.c_str(), drive_.c_str(), 0);
    ScanAllIndexed();
    Check(!IsMarkedLost(g) && HasFingerprintRow(g) && fav(g), L"6. 根文件夹回来了：照片照常，不算走失");

    // 90 days.
    Check(IsMarkedLost(other), L"90 天：other.jpg 还是走失的");
    BackdateLostSince(other, 100);
    ScanAllIndexed();
    Check(!HasFingerprintRow(other) && hidden(other),
          L"90 天：根还在、走失超过 90 天的不再找（指纹删掉，隐藏记录照旧留着）");

    // Deleting inside the program.
    CopySourcePhoto(7, gCopy);
    ScanAllIndexed();
    Check(fav(g) && !fav(gCopy), L"删除：原文件在时，一样的拷贝不接记录");
    DeleteFileW(g.c_str());
    NotifyPathsDeletedSync({g});
    moves = ScanAllIndexed();
    Check(moves.empty() && !HasFingerprintRow(g) && !fav(gCopy), L"删除：在软件里删掉的照片不当走失，拷贝不接它的收藏");
    // Restoring g and scanning the records must add its fingerprint again and clear the remembered
    // deletion.
    CopySourcePhoto(7, g);
    ScanRecordsOnly();
    Check(HasFingerprintRow(g) && fav(g) && !IsRememberedAsDeleted(g), L"删除后撤销：原文件回来，重新补上指纹");

    // The source photos were only read.
    bool sourcesSame = true;
    for (size_t i = 0; i < sources_.size(); ++i) {
        std::wstring digest;
        // The hash is taken before the && with sourcesSame, so every source is hashed even after a
        // mismatch.
        sourcesSame = FileSha256Hex(sources_[i], digest) && digest == sourceDigests_[i] && sourcesSame;
    }
    Check(sourcesSame, L"源照片（" + source_ + L"）8 张哈希都没变");

    // An excluded subfolder.
    const std::wstring exRoot = root_ + L"\\排除测试", exSub = exRoot + L"\\子";
    const std::wstring ex = exSub + L"\\ex.jpg", keep = exRoot + L"\\keep.jpg";
    CopySourcePhoto(0, ex);
    CopySourcePhoto(1, keep);
    const std::vector<std::wstring> keptFolders = catalog.folders;
    const std::set<std::wstring> keptExcluded = catalog.excluded;
    LibraryIndex& index = TheLibraryIndex();
    // The library folders are swapped for exRoot alone; they are restored at the end. The
    // exclusion is stored lower-cased, and Save then Load proves it persists.
    catalog.folders = {exRoot};
    index.ScanNow(catalog.folders);
    const bool bothIndexed = IndexHasPath(ex) && IndexHasPath(keep);
    catalog.excluded.insert(ToLowerPath(exSub));
    catalog.Save();
    catalog.Load();
    const bool exclusionKept = catalog.excluded.contains(ToLowerPath(exSub));
    index.ScanNow(catalog.folders);
    const bool skipped = !IndexHasPath(ex) && IndexHasPath(keep) && PathExists(ex);
    catalog.excluded.erase(ToLowerPath(exSub));
    index.ScanNow(catalog.folders);
    const bool backAgain = IndexHasPath(ex);
    Check(bothIndexed && exclusionKept && skipped && backAgain,
          L"7b. 子文件夹从图库移除：扫描跳过、记录存盘读回还在、照片文件还在、恢复后又扫得到");
    // The exclusion was erased only in memory, so the original folders and exclusions are restored
    // and then saved.
    catalog.folders = keptFolders;
    catalog.excluded = keptExcluded;
    catalog.Save();
}

void FollowRun::CopyFollowLog() {
    const TextFileLines log = ReadTextLines(data_ + L"\\follow-log.txt");
    // Nothing is added unless the log was read in full.
    if (log.status != TextReadStatus::Read) return;
    Note(L"—— follow-log.txt ——");
    for (const std::wstring& line : log.lines) Note(L"  " + FollowLogReportText(line));
}

int FollowRun::Run() {
    report_.Open(temp_ + L"\\qe-followtest.txt", ReportMode::Replace);
    // The real files are hashed before the data folders are redirected, so the known folders are
    // read directly.
    const DigestMap before = ListRealDataFiles();
    Note(L"真实数据文件（测前）：");
    for (const auto& [path, digest] : before) Note(L"  " + path + L"  " + digest);

    // The test stops before any fixture folder is created.
    if (!ChooseSources()) {
        Check(false, L"源文件夹里找不到 8 张大小不同的 JPG：" + source_);
        report_.Close();
        return kTestExitFailed;
    }
    for (const std::wstring& path : sources_) sourceDigests_.push_back(DigestText(path, L""));

    // The process id keeps concurrent runs apart. The tree is deleted first, in case an earlier
    // run with the same id left files behind.
    root_ = temp_ + L"\\qe-followtest-" + WideDecimalText(static_cast<int64_t>(GetCurrentProcessId()));
    data_ = root_ + L"\\data";
    folderA_ = root_ + L"\\照片A";
    folderB_ = root_ + L"\\照片B";
    drive_ = root_ + L"\\移动硬盘";
    outside_ = root_ + L"\\图库外面";
    DeleteTreeRecursive(root_);
    for (const std::wstring* folder : {&data_, &folderA_, &folderB_, &drive_, &outside_}) MakeDirectoryChain(*folder);

    // Both the roaming and the local data folder now resolve to data_, and the check confirms it
    // before any store writes.
    SetDataDirOverride(data_);
    Check(RoamingDataDir() == data_ && LocalDataDir() == data_, L"数据目录已换成临时目录：" + data_);
    Scenarios();
    // Waiting for pending edit saves means no write is still in flight when the log is read and
    // the tree is deleted.
    TheEditStore().WaitPendingSave();
    CopyFollowLog();

    DeleteTreeRecursive(root_);
    Check(!PathExists(root_), L"8. 临时目录删干净了：" + root_);
    const DigestMap after = ListRealDataFiles();
    // Equal maps mean every real file kept its digest, and no file appeared or vanished.
    Check(before == after, L"8. 真实的 %APPDATA%\\Velisk\\* 和 library.txt 测前测后哈希一致（" +
                               WideDecimalText(static_cast<int64_t>(before.size())) + L" 个文件）");
    Note(L"合计：通过 " + WideDecimalText(passed_) + L"，失败 " + WideDecimalText(failed_));
    report_.Close();
    // The exit code is the number of failed checks; 0 means every check passed.
    return failed_;
}

}  // namespace

// sizes.insert(...).second is true only the first time a size is seen. For example, JPEGs of
// 300000, 300000 and 250000 bytes pick the first and the third. A size equal to
// kFollowSourceMinBytes is rejected, because the comparison is strict.
std::vector<std::wstring> ChooseFollowSources(const std::vector<FollowSourceCandidate>& candidates) {
    std::vector<std::wstring> chosen;
    std::set<uint64_t> sizes;
    for (const FollowSourceCandidate& candidate : candidates) {
        if (chosen.size() == kFollowSourceCount) break;
        if (!candidate.jpeg || !candidate.probed || candidate.size <= kFollowSourceMinBytes) continue;
        if (sizes.insert(candidate.size).second) chosen.push_back(candidate.path);
    }
    return chosen;
}

std::wstring FollowLogReportText(std::wstring_view line) {
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.remove_suffix(1);
    const size_t tab = line.find(L'\t');
    return std::wstring(tab == std::wstring_view::npos ? line : line.substr(tab + 1));
}

wchar_t FreeDriveLetter(uint32_t usedDrives) {
    for (wchar_t letter = L'Z'; letter >= L'G'; --letter)
        if (!(usedDrives & (1u << (letter - L'A')))) return letter;
    return 0;
}

int RunFollowTestIn(const std::wstring& sourceFolder, const std::wstring& tempFolder) {
    // Without a temporary folder the private root would land in a drive's root.
    if (tempFolder.empty()) return kTestExitReportFailed;
    return FollowRun(sourceFolder.empty() ? SamplePhotosFromEnvironment() : sourceFolder, tempFolder).Run();
}

int RunFollowTest(const std::wstring& sourceFolder) {
    std::wstring temp = TempFolderPath();
    while (!temp.empty() && temp.back() == L'\\') temp.pop_back();
    return RunFollowTestIn(sourceFolder, temp);
}
