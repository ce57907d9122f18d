/*
 * Exercises 3D cube LUTs end to end inside an isolated data folder. It covers the cube reader on
 * generated good and bad files, LUT fields in recipe text, saved and imported user filters, and a
 * batch paste with its undo. Last, it compares exported renders pixel by pixel. RunLutTest points
 * the data-directory override at a new temporary folder and resets the edit store and user filters
 * so they work there. At the end it restores the previous override, removes the folder and writes
 * the report. The helpers write cube and text files, compare files byte for byte, decode images
 * and compute mean absolute channel differences.
 */
#include "diagnostics/lut_test.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_exists.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "diagnostics/export_test.h"
#include "edit/engine/cube_lut.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/user_filters.h"
#include "photo/data_dirs.h"
#include "photo/decode_image.h"

using Microsoft::WRL::ComPtr;

namespace {

// Returned when two images cannot be compared. It is large enough that every "below threshold"
// check built on it fails.
constexpr double kNoComparison = 1000000000.0;

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return false;
    DWORD written = 0;
    // Succeeds only when every byte was written and flushed; a short write counts as failure.
    return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
           FlushFileBuffers(file.get());
}

// Removes the folder with everything in it; false when anything could not be removed.
bool RemoveFolderTree(const std::wstring& folder) {
    bool ok = true;
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // "X && ok" evaluates the removal first, so one failure does not stop the
                // remaining entries from being removed; the failure still ends up in ok.
                ok = RemoveFolderTree(child) && ok;
            } else {
                // Clears attributes such as read-only first so that DeleteFileW can remove the
                // file.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                ok = DeleteFileW(child.c_str()) && ok;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // The folder itself goes last: RemoveDirectoryW succeeds only once it is empty.
    return RemoveDirectoryW(folder.c_str()) && ok;
}

std::wstring SixDecimals(double value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", value);
    return text;
}

// The first camera JPEG directly in the sample folder; empty when none.
std::wstring FindSamplePhoto() {
    std::wstring base = SamplePhotosFromEnvironment();
    if (base.empty()) return {};
    if (!IsPathSeparator(base.back())) base += L'\\';
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW((base + L"*.JPG").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::wstring found;
    do {
        // Directories whose names match *.JPG are skipped. The loop stops at the first file that
        // matches.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found = base + data.cFileName;
    } while (found.empty() && FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

struct ExportContext {
    std::wstring folder;
    std::wstring photo;
    const TestRecord& record;
};

Image CheckExportEdited(const ExportContext& context, const std::wstring& name, const std::wstring& recipe) {
    const std::wstring output = context.folder + L"\\" + name + L".jpg";
    // RunEditTest returns 0 on success. A failed export yields an empty Image, so each later
    // comparison with it returns kNoComparison.
    const bool ok = RunEditTest(context.photo, recipe, output) == 0;
    ReportCheck(context.record, ok, L"ExportEdited / --edittest: " + name);
    return ok ? ReadImagePixels(output) : Image();
}

}  // namespace

bool WriteTestCube(const std::wstring& path, int size, bool swapRG, bool withDomain) {
    // The header holds comments and a TITLE with "#" inside its quotes. The identity check expects
    // the title "Test # LUT", so the reader must strip comments only outside quotes.
    std::string text = "\xEF\xBB\xBF# generated test LUT\nTITLE \"Test # LUT\" # comment\n";
    text += "LUT_3D_SIZE " + std::to_string(size) + "\n";
    // The domain values are listed red, green, blue. The GPU check later uses them in BGR byte
    // order.
    if (withDomain) text += "DOMAIN_MIN -0.25 0.1 0\nDOMAIN_MAX 1.25 0.9 2\n";
    // For size 17 the step is 1/16 = 0.0625. Size 1 gives 0, which avoids a division by zero.
    const double step = size > 1 ? 1.0 / (size - 1) : 0;
    char line[96];
    // Blue is the outer loop and red the inner one, so red varies fastest in the file. The
    // reader's table is checked with blue fastest, so the reader has to reorder the entries.
    for (int b = 0; b < size; ++b) {
        for (int g = 0; g < size; ++g) {
            for (int r = 0; r < size; ++r) {
                const double red = r * step, green = g * step, blue = b * step;
                // With swapRG, the green value is written in the red column and the red value in
                // the green column, so the LUT maps input green to output red.
                std::snprintf(line, sizeof line, "%.9f %.9f %.9f # sample\n", swapRG ? green : red,
                              swapRG ? red : green, blue);
                text += line;
            }
        }
    }
    return WriteWholeFile(path, text);
}

bool WriteTestText(const std::wstring& path, const std::wstring& text) {
    ReportFile file;
    if (!file.Open(path, ReportMode::Replace)) return false;
    file.Write(text);
    return file.Close();
}

bool FilesEqual(const std::wstring& pathA, const std::wstring& pathB) {
    UniqueHandle a(CreateFileW(pathA.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueHandle b(CreateFileW(pathB.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!a || !b) return false;
    std::vector<char> blockA(16384), blockB(16384);
    for (;;) {
        DWORD readA = 0, readB = 0;
        // Both files are read in 16 KB blocks in step. A different count (a different length) or
        // different bytes fail, and reading 0 from both at once means both ended together.
        if (!ReadFile(a.get(), blockA.data(), DWORD(blockA.size()), &readA, nullptr) ||
            !ReadFile(b.get(), blockB.data(), DWORD(blockB.size()), &readB, nullptr))
            return false;
        if (readA != readB || !std::equal(blockA.begin(), blockA.begin() + readA, blockB.begin())) return false;
        if (readA == 0) return true;
    }
}

Image ReadImagePixels(const std::wstring& path) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return Image();
    // Every image is decoded with the same arguments, so two renders of one photo come out the
    // same size for comparison.
    return DecodeImage(factory.Get(), path, 512, 512, false, DecodeMode::Exact);
}

double ImageMeanAbsDiff(const Image& a, const Image& b, float amount, bool swapRG) {
    // Any failure, size mismatch or empty image returns kNoComparison instead of a small number
    // that could pass.
    if (!a.ok || !b.ok || a.width != b.width || a.height != b.height || a.pixels.empty() ||
        a.pixels.size() != b.pixels.size())
        return kNoComparison;
    double sum = 0;
    const size_t pixels = a.pixels.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* pa = &a.pixels[i * 4];
        const uint8_t* pb = &b.pixels[i * 4];
        // Pixels are 4 bytes in blue, green, red order. The fourth byte is never compared.
        float blue = pa[0], green = pa[1], red = pa[2];
        if (swapRG) {
            // The code predicts b from a with amount of R/G swap. With G 100, R 200 and amount
            // 0.5, both channels predict 150; amount 1 swaps them fully, and amount 0 keeps them.
            const float g = float(pa[1]) * (1 - amount) + float(pa[2]) * amount;
            const float r = float(pa[2]) * (1 - amount) + float(pa[1]) * amount;
            green = g;
            red = r;
        }
        sum += std::fabs(double(blue) - pb[0]) + std::fabs(double(green) - pb[1]) + std::fabs(double(red) - pb[2]);
    }
    // The result is the mean absolute difference per channel, over three channels per pixel.
    return sum / (3.0 * double(pixels));
}

int RunLutTest(const std::wstring& reportPath) {
    // ---- Set-up: a fresh data folder under the temporary folder.
    const std::wstring temp = TempFolderPath();
    if (temp.empty()) return kTestExitReportFailed;  // the folder is removed recursively: never guess where
    // The process id and tick count make the folder name unique, because the folder is later
    // removed recursively.
    const std::wstring work = temp + L"qe-luttest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    if (!CreateDirectoryW(work.c_str(), nullptr)) return kTestExitReportFailed;

    int32_t passed = 0, failed = 0;
    std::wstring lines;
    const TestRecord record{passed, failed, lines};
    auto check = [&](bool ok, const std::wstring& label) { ReportCheck(record, ok, label); };

    // The current override is kept here and restored in the clean-up.
    const std::wstring keptOverride = CopyDataDirOverride();
    SetDataDirOverride(work);
    TheEditStore().Reset();
    ResetUserFilters();
    // All later data files must land in work; this check confirms that the override took effect.
    check(RoamingDataDir() == work, L"data isolated to TEMP: " + work);
    const std::wstring luts = LutFolderPath();
    const std::wstring identityPath = luts + L"\\identity.cube";
    const std::wstring swapPath = luts + L"\\swap.cube";
    const std::wstring domainPath = luts + L"\\domain.cube";

    // ---- The cube reader.
    for (int n : {2, 17, 33, 65}) {
        CubeLut lut;
        std::wstring error;
        bool ok = WriteTestCube(identityPath, n, false, false) && ParseCubeFile(identityPath, lut, error) &&
                  lut.size == n && lut.title == L"Test # LUT" && lut.table.size() == size_t(4) * n * n * n;
        // The table is indexed (r·n+g)·n+b, so blue varies fastest. For n 2, the entry r 1, g 0, b
        // 1 is entry 5 at float offset 20 and must hold 1, 0, 1, 1.
        const double step = 1.0 / (n - 1);
        for (int r = 0; ok && r < n; ++r)
            for (int g = 0; ok && g < n; ++g)
                for (int b = 0; ok && b < n; ++b) {
                    const float* e = &lut.table[size_t((r * n + g) * n + b) * 4];
                    // The reader fills the fourth float of each entry with 1.
                    ok = std::fabs(e[0] - r * step) <= 0.000001 && std::fabs(e[1] - g * step) <= 0.000001 &&
                         std::fabs(e[2] - b * step) <= 0.000001 && e[3] == 1.0f;
                }
        check(ok, L"identity / comments / TITLE # / D2D axis order, size " + std::to_wstring(n));
    }
    {
        CubeLut lut;
        std::wstring error;
        check(WriteTestCube(domainPath, 17, false, true) && ParseCubeFile(domainPath, lut, error) &&
                  lut.domainMin[0] == -0.25f && lut.domainMax[2] == 2.0f,
              L"DOMAIN_MIN / DOMAIN_MAX");
    }
    // Each text must be rejected with a non-empty error message. The cases are a 1D size, sizes 1,
    // 66 and 2.5, too few rows, a nan value, an inverted domain, an unclosed title, an unknown
    // keyword and a repeated size.
    const wchar_t* const badCubes[] = {
        L"LUT_1D_SIZE 2\n0 0 0\n1 1 1\n",
        L"LUT_3D_SIZE 1\n",
        L"LUT_3D_SIZE 66\n",
        L"LUT_3D_SIZE 2\n0 0 0\n",
        L"LUT_3D_SIZE 2.5\n",
        L"LUT_3D_SIZE 2\n0 0 nan\n",
        L"LUT_3D_SIZE 2\nDOMAIN_MIN 1 1 1\nDOMAIN_MAX 0 0 0\n",
        L"TITLE \"unclosed\nLUT_3D_SIZE 2\n",
        L"garbage\n",
        L"LUT_3D_SIZE 65\nLUT_3D_SIZE 65\n",
    };
    const std::wstring badPath = work + L"\\bad.cube";
    for (const wchar_t* text : badCubes) {
        CubeLut lut;
        std::wstring error;
        const bool written = WriteTestText(badPath, text);
        const bool parsed = ParseCubeFile(badPath, lut, error);
        const std::wstring whole(text);
        // The label shows only the first line of the bad text.
        check(written && !parsed && !error.empty(), L"reject invalid cube: " + whole.substr(0, whole.find(L'\n')));
    }

    // ---- Recipes.
    check(!IsValidLutFileName(L"../evil.cube") && !IsValidLutFileName(L"C:\\evil.cube") &&
              !IsValidLutFileName(L"x;exp=1.cube") && IsValidLutFileName(L"test 2.cube"),
          L"recipe LUT is a local filename only");
    Recipe v = ParseRecipe(
        L"exp=0.5;sat=0.2;bw=0.3;temp=0.2;sharp=0.2;vig=0.2;off=color;filter=vivid;crop=0.1,0.2,0.7,0.6;rot=1;"
        L"straight=5;flip=1;aspect=3p;curve_rgb=0,0;0.5,0.7;1,1");
    v.lut = L"identity.cube";
    // Clears the Apple filter, because a recipe with a LUT drops filter when read, as the next
    // check shows; without this the round trip could not compare equal.
    v.filter = 0;
    v.lutamt = 0.8f;
    // Each slider gets its own nonzero value, so a field that is lost or swapped in the round trip
    // breaks SameAs.
    for (int k = 0; k < kSliderCount; ++k) v.sliders[k] = float(k + 1) / 100.0f;
    for (int s = 0; s < kSectionCount; ++s) v.sectionOff[s] = s % 2 == 1;
    const float midpoints[3] = {0.45f, 0.5f, 0.55f};
    // Curves 1 to 3 each get their own midpoint. Curve 0 keeps the curve_rgb parsed from the text
    // above.
    for (int c = 1; c < kCurveCount; ++c) {
        ToneCurve& curve = v.curves[c];
        curve = ToneCurve();
        curve.count = 3;
        curve.x = {0.0f, 0.5f, 1.0f};
        curve.y = {0.0f, midpoints[c - 1], 1.0f};
    }
    const std::wstring vText = RecipeToString(v);
    check(ParseRecipe(vText).SameAs(v) && vText.find(L"lutamt=0.8") != std::wstring::npos,
          L"recipe round trip: LUT / amount / all adjustments / geometry");
    check(ParseRecipe(L"filter=vivid;lut=identity.cube").filter == 0 && ParseRecipe(L"lut=../bad.cube").lut.empty(),
          L"LUT excludes Apple filter; unsafe recipe path rejected");

    // ---- User filters.
    check(SaveRecipeAsFilter(L"Round trip", v), L"save custom filter");
    std::vector<UserFilter> list = LoadUserFilters();
    const UserFilter f = list.empty() ? UserFilter() : list.front();
    check(f.recipe.SameAs(MakeFilterRecipe(v)) && !f.recipe.HasGeometry(),
          L"saved filter includes all adjustments, excludes all geometry");
    // Resetting between a save and a load makes each of these checks read back what was written to
    // the filters file.
    ResetUserFilters();
    list = LoadUserFilters();
    check(list.size() == 1 && list[0].recipe.SameAs(f.recipe), L"read filters.txt round trip");
    check(RenameUserFilter(f, L"Renamed"), L"rename custom filter");
    ResetUserFilters();
    list = LoadUserFilters();
    check(list.size() == 1 && list[0].name == L"Renamed", L"rename persists");
    check(DeleteUserFilter(f), L"delete custom filter");
    ResetUserFilters();
    check(LoadUserFilters().empty(), L"delete persists");
    std::wstring importError;
    const bool firstImport = ImportLutAsFilter(identityPath, importError);
    const bool secondImport = ImportLutAsFilter(identityPath, importError);
    // Both imports of the same file must succeed, so the second needs a managed copy under a
    // different name.
    check(firstImport && secondImport, L"import twice / automatic filename suffix");
    const std::vector<UserFilter> imported = LoadUserFilters();
    // The filter must be named from the cube's TITLE, and its managed copy must equal the source
    // byte for byte.
    check(imported.size() == 2 && imported[0].name == L"Test # LUT" &&
              imported[0].recipe.lut != imported[1].recipe.lut &&
              FilesEqual(identityPath, luts + L"\\" + imported[0].recipe.lut),
          L"import preserves source bytes, uses TITLE, unique managed copies");
    if (imported.size() == 2) {
        const std::wstring managed = luts + L"\\" + imported[0].recipe.lut;
        // Deleting the filter must remove only the managed copy in the LUT folder; the source file
        // must remain.
        check(DeleteUserFilter(imported[0]) && !PathExists(managed) && PathExists(identityPath),
              L"delete imported LUT removes managed copy only");
    }
    check(!SaveRecipeAsFilter(L"\tbad", v) && !SaveRecipeAsFilter(L"   ", v), L"reject invalid filter names");
    {
        // filters.txt is opened for reading with only read sharing, so other opens for writing or
        // deleting fail while this handle lives. The save must fail and leave the filter count
        // unchanged.
        UniqueHandle lock(CreateFileW((work + L"\\filters.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        const size_t before = LoadUserFilters().size();
        check(lock && !SaveRecipeAsFilter(L"Blocked", v) && LoadUserFilters().size() == before,
              L"failed atomic filter save rolls back");
    }

    // ---- Edits: a batch paste onto two photos and its undo.
    const std::wstring source = FindSamplePhoto();
    const std::wstring photoA = work + L"\\photoA.jpg";
    const std::wstring photoB = work + L"\\photoB.jpg";
    // CopyFileW with TRUE fails when the target already exists. Both copies must come from the
    // sample photo, or the export section is skipped.
    const bool copied = !source.empty() && CopyFileW(source.c_str(), photoA.c_str(), TRUE) &&
                        CopyFileW(source.c_str(), photoB.c_str(), TRUE);
    check(copied, L"copy test JPG to TEMP: " + source);

    EditStore& store = TheEditStore();
    const Recipe x = ParseRecipe(L"exp=-0.3;crop=0.1,0.2,0.7,0.6;straight=5;rot=1;flip=1;aspect=3p");
    // x and w differ in every geometry field, so a paste that overwrites any crop, straighten,
    // rotation, flip or aspect is caught.
    const Recipe w = ParseRecipe(L"sat=-0.7;crop=0.2,0.1,0.6,0.8;straight=-3;rot=2;aspect=2");
    const bool setA = store.Set(photoA, x);
    const bool setB = store.Set(photoB, w);
    check(setA && setB, L"prepare two distinct crop recipes");
    auto stored = [&](const Recipe& a, const Recipe& b) {
        const Recipe* foundA = store.Find(photoA);
        const bool okA = foundA && foundA->SameAs(a);
        const Recipe* foundB = store.Find(photoB);
        return okA && foundB && foundB->SameAs(b);
    };
    CopyEdits(v);
    // photoA appears twice. The expected recipes below apply v only once to each photo.
    PasteEdits({photoA, photoB, photoA});
    store.FinishPendingSave(false);
    Recipe expectedA = x, expectedB = w;
    ApplyFilterToRecipe(expectedA, v);
    ApplyFilterToRecipe(expectedB, v);
    check(stored(expectedA, expectedB), L"batch paste all adjustments; keep each crop / straighten / rotation / flip / aspect");
    check(UndoPasteEdits(), L"batch undo available");
    store.FinishPendingSave(false);
    check(stored(x, w), L"undo restores each original recipe");
    store.Reset();
    // After Reset, the recipes must come back from edits.txt, which shows that the undo was saved.
    check(stored(x, w), L"batch undo persisted to edits.txt");
    {
        // edits.txt is held with only read sharing, as with filters.txt above. The paste's save
        // must fail without changing either stored recipe.
        UniqueHandle lock(CreateFileW((work + L"\\edits.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        PasteEdits({photoA, photoB});
        store.FinishPendingSave(false);
        check(lock && stored(x, w), L"failed batch save preserves all recipes");
    }

    // ---- The rendered result of LUTs, through the edit test's export.
    if (copied) {
        // identity.cube is rewritten at size 17 because the reader loop left it at size 65. The
        // swap cube is written here for the first time.
        WriteTestCube(identityPath, 17, false, false);
        WriteTestCube(swapPath, 17, true, false);
        const ExportContext context{work, photoA, record};
        // Exposure and a red curve run before the LUT, so a swapped render equals the adjusted
        // render with R and G exchanged only if the LUT sees the adjusted colours.
        const std::wstring adjusted = L"exp=0.5;curve_r=0,0;0.5,0.7;1,1";
        const Image base = CheckExportEdited(context, L"base", L"");
        const Image identity = CheckExportEdited(context, L"identity", L"lut=identity.cube;lutamt=1");
        const Image plain = CheckExportEdited(context, L"adjusted", adjusted);
        const Image swapped = CheckExportEdited(context, L"swap", adjusted + L";lut=swap.cube;lutamt=1");
        const Image half = CheckExportEdited(context, L"half", adjusted + L";lut=swap.cube;lutamt=0.5");
        const Image zero = CheckExportEdited(context, L"zero", adjusted + L";lut=swap.cube;lutamt=0");

        const double d1 = ImageMeanAbsDiff(base, identity, 0, false);
        const double d2 = ImageMeanAbsDiff(plain, swapped, 0, false);
        const double d3 = ImageMeanAbsDiff(plain, half, 0, false);
        // Checks the swapped render against plain with R and G exchanged, so a small value means
        // the swap LUT did exactly that.
        const double swapFit = ImageMeanAbsDiff(plain, swapped, 1, true);
        check(d1 < 1.5, L"identity average absolute RGB difference < 1.5: " + SixDecimals(d1));
        check(d2 > 5 && swapFit < 3, L"R/G swap changes image in expected direction, MAE: " + SixDecimals(d2));
        // Amount 0.5 must lie between no change and the full swap, and must match plain with R and
        // G half blended.
        check(d3 > 1 && d2 > d3 && ImageMeanAbsDiff(plain, half, 0.5f, true) < 3,
              L"amount 0.5 is midpoint, MAE: " + SixDecimals(d3));
        check(ImageMeanAbsDiff(plain, zero, 0, false) < 1.5, L"amount 0 equals adjusted original");
        check(swapFit < 3, L"LUT follows exposure and channel curves");

        const Image domain = CheckExportEdited(context, L"domain", L"lut=domain.cube");
        double e = kNoComparison;
        if (base.ok && domain.ok && !base.pixels.empty() && base.pixels.size() == domain.pixels.size()) {
            // Byte order blue, green, red: each channel's domain.
            const double low[3] = {0, 0.1, -0.25}, high[3] = {2, 0.9, 1.25};
            double sum = 0;
            const size_t pixels = base.pixels.size() / 4;
            for (size_t i = 0; i < pixels; ++i)
                for (int c = 0; c < 3; ++c) {
                    // Each channel value is mapped from its domain to 0..1 and clamped. With low 0
                    // and high 2, blue 255 gives 0.5, expected 127.5; with low -0.25 and high
                    // 1.25, red 0 gives 0.25/1.5, expected 42.5.
                    const double t = (base.pixels[i * 4 + c] / 255.0 - low[c]) / (high[c] - low[c]);
                    sum += std::fabs(std::clamp(t, 0.0, 1.0) * 255.0 - domain.pixels[i * 4 + c]);
                }
            e = sum / (3.0 * double(pixels));
        }
        check(e < 3, L"DOMAIN normalization on GPU, MAE: " + SixDecimals(e));

        // With swap.cube deleted, a recipe that names it must export like the unedited base.
        DeleteFileW(swapPath.c_str());
        const Image missing = CheckExportEdited(context, L"missing", L"lut=swap.cube");
        check(ImageMeanAbsDiff(base, missing, 0, false) < 1.5, L"deleted LUT exports normally as original");
        // Every export must leave both photo copies byte for byte equal to the sample they came
        // from.
        check(FilesEqual(source, photoA) && FilesEqual(source, photoB),
              L"test photo copies remain byte-for-byte identical to source");
    } else {
        check(false, L"export tests unavailable: source JPG cannot be copied");
    }

    // ---- Clean-up and report.
    store.WaitPendingSave();
    ClearPasteHistory();
    SetDataDirOverride(keptOverride);
    store.Reset();
    ResetUserFilters();
    // The store and filters are reset to the restored data folder before work is removed. The
    // removal must succeed, and work must be gone.
    const bool removed = RemoveFolderTree(work);
    check(removed && !PathExists(work), L"removed all TEMP photos / cubes / exports / isolated data");
    return WriteCountedReport(reportPath, passed, failed, lines);
}
