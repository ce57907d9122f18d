/*
 * Runs the local-mask self-test in two phases and writes the counted report. The first phase
 * evaluates mask weights directly at chosen points, passing 400 and 300 as the frame size, and
 * checks how masks fare in recipe text, filters and pasting. The second phase renders the photo
 * with and without masks, a quarter turn and a crop into a temporary work folder through
 * RenderEditedToFile. It then compares the mean brightness of regions read back with WIC. Every
 * check feeds one TestRecord, whose counters and lines WriteCountedReport turns into the report.
 */
#include "diagnostics/local_test.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "diagnostics/export_test.h"
#include "diagnostics/region_brightness.h"
#include "edit/engine/export_render.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"

using Microsoft::WRL::ComPtr;

namespace {

// Sets kind 1, with the start point and end point in the first four geometry slots and the last
// two left at 0.
LocalMask Linear(float x0, float y0, float x1, float y1) {
    LocalMask m;
    m.kind = 1;
    m.geom = {x0, y0, x1, y1, 0, 0};
    return m;
}

// Sets kind 2 with centre, radii, angle in degrees and feather. The 90° case below turns the long
// axis upright.
LocalMask Radial(float cx, float cy, float rx, float ry, float angle, float feather, bool invert = false) {
    LocalMask m;
    m.kind = 2;
    m.geom = {cx, cy, rx, ry, angle, feather};
    m.invert = invert;
    return m;
}

// Indices of the mask amounts: exposure, contrast, highlights, shadows,
// temperature, tint, saturation, sharpen.
constexpr int kMaskExposure = 0, kMaskShadows = 3, kMaskSaturation = 6;

// Prints brightness values with two decimals in the check labels.
std::wstring Fixed2(double value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", value);
    return text;
}

Recipe WithMasks(std::vector<LocalMask> masks) {
    Recipe r;
    r.masks = std::move(masks);
    return r;
}

}  // namespace

int RunLocalTest(const std::wstring& photo, const std::wstring& reportPath) {
    // Initialises COM for this thread, which the WIC factory and the export renderer created below
    // need.
    ScopedComInit com(COINIT_MULTITHREADED);
    int32_t passed = 0, failed = 0;
    std::wstring lines;
    // The record refers to passed, failed and lines, so every TestCheck updates the values handed
    // to WriteCountedReport at the end.
    const TestRecord record{passed, failed, lines};

    // ---- Phase 1: mask geometry and the recipe rules for masks.
    const LocalMask L = Linear(0.5f, 0.2f, 0.5f, 0.6f);
    const LocalMask R = Radial(0.5f, 0.5f, 0.25f, 0.1f, 0, 0.3f);
    const LocalMask R90 = Radial(0.5f, 0.5f, 0.25f, 0.1f, 90, 0.3f);
    const LocalMask Rinv = Radial(0.5f, 0.5f, 0.25f, 0.1f, 0, 0.3f, true);
    auto w = [](const LocalMask& m, float x, float y) { return LocalMask::WeightAt(m, 400, 300, x, y); };

    TestCheck(record, std::fabs(w(L, 0.5f, 0.2f) - 1) < 0.001 && w(L, 0.5f, 0.6f) < 0.001, L"线性：起点 100%、终点 0");
    // y 0.4 is halfway from the start at 0.2 to the end at 0.6. x 0.3 lies away from the line's x
    // of 0.5, which shows that the ramp depends only on position along the line.
    TestCheck(record, std::fabs(w(L, 0.3f, 0.4f) - 0.5) < 0.02, L"线性：中间约 50%（和横向位置无关）");
    TestCheck(record, w(L, 0.5f, 0) > 0.999 && w(L, 0.5f, 0.9f) < 0.001, L"线性：起点外面全效果、终点外面没有");
    TestCheck(record, w(R, 0.5f, 0.5f) > 0.999 && w(R, 0.95f, 0.5f) < 0.001, L"径向：中心 100%、圈外 0");
    TestCheck(record, w(R, 0.7f, 0.5f) > 0.5 && w(R, 0.5f, 0.62f) < 0.01, L"径向：椭圆（横向比纵向长）");
    // y 0.7666667 lies 0.2667 × 300 = 80 px below the centre. That is inside the 0.25 × 400 = 100
    // px long axis once the axis is turned upright.
    TestCheck(record, w(R90, 0.5f, 0.7666667f) > 0.5 && w(R90, 0.7f, 0.5f) < 0.01, L"径向：转 90° 后长轴变竖");
    TestCheck(record, w(Rinv, 0.5f, 0.5f) < 0.001 && w(Rinv, 0.95f, 0.5f) > 0.999, L"径向：反转后作用在圈外");

    LocalMask A = L;
    A.amount[kMaskExposure] = -0.8f;
    A.amount[kMaskSaturation] = 0.25f;
    LocalMask B = Rinv;
    B.amount[kMaskShadows] = 0.5f;
    // E combines two masks with a global exposure slider, so the round trip and filter checks can
    // tell mask data from slider data.
    Recipe E = WithMasks({A, B});
    E.sliders[SliderIndexOfKey(L"exp")] = 0.3f;

    const Recipe P = ParseRecipe(RecipeToString(E));
    // masks[1].invert is checked on its own, beyond SameAs, to confirm that the second mask's
    // invert flag survives the text form.
    TestCheck(record, P.SameAs(E) && P.masks.size() == 2 && P.masks[1].invert, L"配方写出去读回来一样（两个蒙版）");
    TestCheck(record, Recipe().IsIdentity(), L"空配方没有蒙版");
    TestCheck(record, !WithMasks({A}).IsIdentity(), L"只有蒙版也算编辑过");
    TestCheck(record, MakeFilterRecipe(E).masks.empty(), L"存为滤镜 / 拷贝编辑：不带蒙版");
    Recipe T = WithMasks({B});
    // T starts with only mask B. After E is applied as a filter, T must still hold exactly B and
    // must take E's exposure value.
    ApplyFilterToRecipe(T, E);
    TestCheck(record,
              T.masks.size() == 1 && T.masks[0].SameAs(B) &&
                  std::fabs(T.sliders[SliderIndexOfKey(L"exp")] - 0.3f) < 0.0001f,
              L"粘贴编辑：保留目标照片自己的蒙版");

    // ---- Phase 2: masks rendered on the photo through the export renderer.
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    TestWorkFolder work(L"qe-localtest");
    // The hash is taken before any render and compared at the end to prove that rendering never
    // wrote to the source photo.
    const std::string sourceHash = HashFileContents(photo);
    ExportOptions options;
    options.maxEdge = 800;
    options.keepLocation = true;
    auto RenderLocalTestFile = [&](const Recipe& recipe, const std::wstring& name) {
        const std::wstring path = MakeExportTestPath(work, name);
        // A failed render returns an empty path, which measure turns into -1.
        return RenderEditedToFile(photo, recipe, path, options).ok ? path : std::wstring();
    };
    auto measure = [&](const std::wstring& path, double x0, double y0, double x1, double y1) {
        // -1 stands for a missing factory or a failed render. Several checks also require
        // non-empty paths, so this value alone cannot satisfy them.
        if (!factory || path.empty()) return -1.0;
        return MeasureRegionBrightness(factory.Get(), path, x0, y0, x1, y1);
    };

    // The sky mask runs from the top edge (y 0) to the middle (y 0.5) at exposure -1. It darkens
    // the top fully and fades to nothing by the middle.
    LocalMask sky = Linear(0.5f, 0, 0.5f, 0.5f);
    sky.amount[kMaskExposure] = -1;
    LocalMask spot = Radial(0.5f, 0.5f, 0.2f, 0.2f, 0, 0.3f);
    spot.amount[kMaskExposure] = 0.8f;
    Recipe turned;
    // rot 1 is the quarter turn to the left that the check on the turned render describes.
    turned.rot = 1;
    Recipe skyTurned = turned;
    skyTurned.masks = {sky};
    Recipe cropped;
    // The crop is set so that, as the final crop check expects, none of the sky mask's 0..0.5 band
    // remains in the picture.
    cropped.crop = {0, 0.55f, 1, 0.45f};
    Recipe skyCropped = cropped;
    skyCropped.masks = {sky};

    const std::wstring base = RenderLocalTestFile(Recipe(), L"base.jpg");
    const std::wstring skyPath = RenderLocalTestFile(WithMasks({sky}), L"sky.jpg");
    // The top strip 0..0.12 must darken by more than 15 levels. The band 0.7..1 lies past the
    // mask's end and must stay within 1.5.
    const double baseTop = measure(base, 0, 0, 1, 0.12), skyTop = measure(skyPath, 0, 0, 1, 0.12);
    const double baseBottom = measure(base, 0, 0.7, 1, 1), skyBottom = measure(skyPath, 0, 0.7, 1, 1);
    TestCheck(record, !base.empty() && !skyPath.empty() && skyTop < baseTop - 15,
              L"线性压暗：上面暗了（" + Fixed2(baseTop) + L" → " + Fixed2(skyTop) + L"）");
    TestCheck(record, std::fabs(skyBottom - baseBottom) < 1.5,
              L"线性压暗：下半部分不变（" + Fixed2(baseBottom) + L" → " + Fixed2(skyBottom) + L"）");

    const std::wstring spotPath = RenderLocalTestFile(WithMasks({spot}), L"spot.jpg");
    // The centre square 0.45..0.55 lies well inside the 0.2 radius and must brighten by more than
    // 10. The corner square lies outside the spot and must stay within 1.5.
    const double baseCentre = measure(base, 0.45, 0.45, 0.55, 0.55), spotCentre = measure(spotPath, 0.45, 0.45, 0.55, 0.55);
    const double baseCorner = measure(base, 0, 0, 0.12, 0.12), spotCorner = measure(spotPath, 0, 0, 0.12, 0.12);
    TestCheck(record, !spotPath.empty() && spotCentre > baseCentre + 10,
              L"径向提亮：中间亮了（" + Fixed2(baseCentre) + L" → " + Fixed2(spotCentre) + L"）");
    TestCheck(record, std::fabs(spotCorner - baseCorner) < 1.5, L"径向提亮：角落不变");

    const std::wstring base90 = RenderLocalTestFile(turned, L"base90.jpg");
    const std::wstring sky90 = RenderLocalTestFile(skyTurned, L"sky90.jpg");
    // After the turn, the photo's top lies at the left edge. The left strip must darken while the
    // right band stays within 1.5, showing that the mask turns with the picture.
    const double baseLeft = measure(base90, 0, 0, 0.12, 1), skyLeft = measure(sky90, 0, 0, 0.12, 1);
    const double baseRight = measure(base90, 0.7, 0, 1, 1), skyRight = measure(sky90, 0.7, 0, 1, 1);
    TestCheck(record, !sky90.empty() && skyLeft < baseLeft - 15 && std::fabs(skyRight - baseRight) < 1.5,
              L"向左转 90° 后蒙版跟着画面走（压暗在左边）");

    const std::wstring baseCrop = RenderLocalTestFile(cropped, L"basecrop.jpg");
    const std::wstring skyCrop = RenderLocalTestFile(skyCropped, L"skycrop.jpg");
    // The whole cropped image must match the cropped render without a mask to within 1 level.
    TestCheck(record, !skyCrop.empty() && std::fabs(measure(skyCrop, 0, 0, 1, 1) - measure(baseCrop, 0, 0, 1, 1)) < 1,
              L"裁掉上半张：蒙版不出现在剩下的画面里");
    TestCheck(record, HashFileContents(photo) == sourceHash, L"照片副本一个字节没变");

    // The work folder is cleaned up before the report is written.
    work.CleanUp();
    return WriteCountedReport(reportPath, passed, failed, lines);
}
