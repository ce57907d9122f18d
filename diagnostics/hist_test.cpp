/*
 * Renders small synthetic grey images through the histogram renderer with different recipes and
 * checks the bin counts and channel means. Other checks cover tone-curve interpolation, recipe
 * text round trips, auto levels, the remembered expanded edit sections and the background
 * histogram worker's pre-curve result. RunHistTest opens qe-histtest.txt first and returns the
 * report-failure exit code if it cannot. It runs the checks in order with one shared renderer,
 * each writing a tab-separated pass or fail line. It then cancels the worker, releases the device
 * and maps the failure count to an exit code.
 */
#include "diagnostics/hist_test.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "base/number_format.h"
#include "base/self_test_report.h"
#include "edit/engine/auto_adjust.h"
#include "edit/engine/histogram_worker.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/edit_panel.h"
#include "photo/settings_ini.h"
#include "viewer/view_settings.h"

namespace {

// Slider indices are resolved once from their keys, when the file's statics are initialised.
const int kInvertSlider = SliderIndexOfKey(L"invert");
const int kBlurSlider = SliderIndexOfKey(L"blur");
const int kMotionSlider = SliderIndexOfKey(L"motion");
const int kExposureSlider = SliderIndexOfKey(L"exp");

// A value with that many decimals, as "%.<decimals>f" writes it.
std::wstring Fixed(double value, int decimals) { return WideFixedText(value, decimals); }
std::wstring YesNo(bool yes) { return yes ? L"是" : L"否"; }

// Opaque grey pixels: grey(x) is the level of column x.
template <class Grey>
std::vector<uint8_t> GreyImage(uint32_t width, uint32_t height, Grey grey) {
    // Uses 4 bytes per pixel: bytes 0 to 2 hold the grey level and byte 3 is 255. For example, the
    // 256 x 16 ramp puts each level in 16 pixels, which is why the ramp check expects every red
    // bin to hold 16.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = uint8_t(grey(x));
            p[3] = 255;
        }
    return pixels;
}

struct HistReport {
    ReportFile file;
    int32_t failed = 0;

    void Line(bool ok, const wchar_t* name, const std::wstring& detail) {
        // A failed line increments failed; the file still gets the line either way.
        if (!ok) ++failed;
        file.Write(std::wstring(ok ? L"通过" : L"失败") + L"\t" + name + L"\t" + detail + L"\n");
    }
};

struct Images {
    std::vector<uint8_t> black = GreyImage(64, 48, [](uint32_t) { return 0; });
    std::vector<uint8_t> white = GreyImage(64, 48, [](uint32_t) { return 255; });
    std::vector<uint8_t> ramp = GreyImage(256, 16, [](uint32_t x) { return x; });
    std::vector<uint8_t> midGrey = GreyImage(64, 48, [](uint32_t) { return 128; });
    // Levels 64 to 191, each filling two columns of 16 pixels, or 32 pixels per level.
    std::vector<uint8_t> narrowRamp = GreyImage(256, 16, [](uint32_t x) { return x / 2 + 64; });
    // Each half is 48 columns by 64 rows, or 3072 pixels at level 48 and 3072 at level 192.
    // CheckWorkerPreCurve expects these counts.
    std::vector<uint8_t> halves = GreyImage(96, 64, [](uint32_t x) { return x < 48 ? 48 : 192; });
};

void CheckPreCurveRecipe(HistReport& report) {
    const Recipe parsed = ParseRecipe(L"exp=0.5;lut=test.cube;lutamt=0.7;curve_r=0,0;0.5,0.7;1,1");
    const Recipe sample = BeforeCurveRecipe(parsed);
    // The pre-curve recipe must drop the LUT, reset its amount to 1 and switch the curve section
    // off, while keeping exposure unchanged.
    const bool ok = sample.lut.empty() && sample.lutamt == 1.0f && sample.sectionOff[kCurveSection] &&
                    sample.sliders[kExposureSlider] == parsed.sliders[kExposureSlider];
    report.Line(ok, L"Pre-curve sample excludes downstream LUT",
                L"Exposure retained; LUT, curves, sharpening and vignette excluded");
}

void CheckPlainImages(HistReport& report, HistogramRenderer& renderer, const Images& images) {
    struct Plain {
        const wchar_t* name;
        const std::vector<uint8_t>& pixels;
        int level;
    } plains[] = {{L"纯黑图", images.black, 0}, {L"纯白图", images.white, 255}};
    for (const Plain& plain : plains) {
        HistogramSet set;
        const bool rendered = RenderAndCountHistogram(renderer, plain.pixels, 64, 48, Recipe{}, set);
        const int l = plain.level;
        const auto& b = set.bins;
        // On a uniform image, each channel's bin at the image level must hold every pixel: 64 x 48
        // = 3072.
        const bool ok = rendered && b[kHistogramRed][l] == set.pixelCount && b[kHistogramGreen][l] == set.pixelCount &&
                        b[kHistogramBlue][l] == set.pixelCount && b[kHistogramLuma][l] == set.pixelCount;
        const std::wstring at = L"[" + std::to_wstring(l) + L"]=";
        report.Line(ok, plain.name,
                    L"总数 " + Fixed(set.pixelCount, 0) + L"，R" + at + Fixed(b[kHistogramRed][l], 0) + L" G" + at +
                        Fixed(b[kHistogramGreen][l], 0) + L" B" + at + Fixed(b[kHistogramBlue][l], 0) + L" 亮度" +
                        at + Fixed(b[kHistogramLuma][l], 0));
    }

    HistogramSet ramp;
    const bool rendered = RenderAndCountHistogram(renderer, images.ramp, 256, 16, Recipe{}, ramp);
    // fewest starts high so the first bin lowers it. Both values are zeroed after a failed render,
    // so the report never shows the starting value.
    float fewest = 1e9f, most = 0;
    for (float count : ramp.bins[kHistogramRed]) {
        fewest = std::min(fewest, count);
        most = std::max(most, count);
    }
    if (!rendered) fewest = most = 0;
    report.Line(rendered && fewest == 16 && most == 16, L"灰度渐变",
                L"每档最少 " + Fixed(fewest, 0) + L" 最多 " + Fixed(most, 0) + L"（应都是 16），平均 " +
                    Fixed(HistogramChannelMean(ramp, kHistogramRed), 2) + L"（应 127.5）");
}

void CheckCurves(HistReport& report, HistogramRenderer& renderer, const Images& images) {
    {
        HistogramSet plain, lifted, straight;
        const Recipe straightRecipe = ParseRecipe(L"curve_rgb=0,0;0.5,0.5;1,1");
        const bool rendered =
            RenderAndCountHistogram(renderer, images.ramp, 256, 16, Recipe{}, plain) &&
            RenderAndCountHistogram(renderer, images.ramp, 256, 16, ParseRecipe(L"curve_rgb=0,0;0.5,0.6;1,1"),
                                    lifted) &&
            RenderAndCountHistogram(renderer, images.ramp, 256, 16, straightRecipe, straight);
        const double p = HistogramChannelMean(plain, kHistogramLuma);
        const double l = HistogramChannelMean(lifted, kHistogramLuma);
        const double s = HistogramChannelMean(straight, kHistogramLuma);
        const std::wstring written = RecipeToString(straightRecipe);
        // Raising the midpoint from 0.5 to 0.6 must lift mean luma by more than 5. A straight
        // curve must leave the mean within 0.01, write back as empty text and count as an identity
        // recipe.
        report.Line(rendered && l - p > 5 && std::fabs(s - p) < 0.01 && written.empty() && straightRecipe.IsIdentity(),
                    L"RGB 曲线",
                    L"原平均 " + Fixed(p, 2) + L" → 提亮中间调 " + Fixed(l, 2) + L"；直线曲线 " + Fixed(s, 2) +
                        L"；直线曲线写回配方是 \"" + written + L"\"");
    }
    {
        HistogramSet before, after;
        const bool rendered =
            RenderAndCountHistogram(renderer, images.midGrey, 64, 48, Recipe{}, before) &&
            RenderAndCountHistogram(renderer, images.midGrey, 64, 48, ParseRecipe(L"curve_r=0,0;0.5,0.62;1,1"), after);
        double mean[2][3];
        for (int c = 0; c < 3; ++c) {
            mean[0][c] = HistogramChannelMean(before, c);
            mean[1][c] = HistogramChannelMean(after, c);
        }
        // A curve on red alone must raise the red mean by more than 20 and move green and blue by
        // less than 1.
        report.Line(rendered && mean[1][0] - mean[0][0] > 20 && std::fabs(mean[1][1] - mean[0][1]) < 1 &&
                        std::fabs(mean[1][2] - mean[0][2]) < 1,
                    L"红色曲线",
                    L"R " + Fixed(mean[0][0], 1) + L"→" + Fixed(mean[1][0], 1) + L"  G " + Fixed(mean[0][1], 1) +
                        L"→" + Fixed(mean[1][1], 1) + L"  B " + Fixed(mean[0][2], 1) + L"→" + Fixed(mean[1][2], 1));
    }
    {
        HistogramSet plain, off;
        const Recipe offRecipe = ParseRecipe(L"curve_rgb=0,0;0.5,0.7;1,1;off=curve");
        const bool rendered = RenderAndCountHistogram(renderer, images.ramp, 256, 16, Recipe{}, plain) &&
                              RenderAndCountHistogram(renderer, images.ramp, 256, 16, offRecipe, off);
        const double a = HistogramChannelMean(plain, kHistogramLuma);
        const double b = HistogramChannelMean(off, kHistogramLuma);
        const std::wstring written = RecipeToString(offRecipe);
        // With the curve switched off, the mean must match the plain render within 0.01, and the
        // written recipe must keep "off=curve".
        report.Line(rendered && std::fabs(a - b) < 0.01 && written.find(L"off=curve") != std::wstring::npos,
                    L"曲线开关", L"平均 " + Fixed(a, 2) + L" / " + Fixed(b, 2) + L"；配方 \"" + written + L"\"");
    }
}

void CheckCurveRules(HistReport& report) {
    ToneCurve curve;
    // A flat stretch followed by a steep rise, from 0.1 to 0.15 climbing 0.5, is the shape where
    // an unconstrained cubic would dip. Samples may not fall by more than 1e-6, and the curve must
    // pass within 1e-4 of each point.
    const float xs[] = {0, 0.1f, 0.15f, 0.5f, 0.55f, 1};
    const float ys[] = {0, 0, 0.5f, 0.52f, 0.95f, 1};
    curve.count = 6;
    for (int i = 0; i < 6; ++i) {
        curve.x[i] = xs[i];
        curve.y[i] = ys[i];
    }
    std::vector<float> samples(1024);
    curve.Sample(samples.data(), 1024);
    bool monotone = true;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i] < samples[i - 1] - 1e-6f) monotone = false;
    bool throughPoints = true;
    for (int i = 0; i < 6; ++i)
        if (std::fabs(curve.Eval(xs[i]) - ys[i]) > 1e-4f) throughPoints = false;
    report.Line(monotone && throughPoints, L"单调三次插值",
                L"单调 " + YesNo(monotone) + L"，经过所有控制点 " + YesNo(throughPoints) + L"，f(0.12)=" +
                    Fixed(curve.Eval(0.12f), 4) + L" f(0.3)=" + Fixed(curve.Eval(0.3f), 4));

    const Recipe first = ParseRecipe(
        L"exp=0.3;curve_rgb=0,0;0.25,0.2;0.75,0.82;1,1;curve_r=0,0.05;0.5,0.55;1,1;curve_g=0,0;1,0.9;"
        L"curve_b=0,0;0.4,0.35;1,1");
    const std::wstring written = RecipeToString(first);
    const Recipe second = ParseRecipe(written);
    const auto& c = first.curves;
    // curves[0] to [3] must hold 4, 3, 2 and 3 points, in the order the text lists rgb, r, g and
    // b. The recipe written back must parse to the same recipe.
    report.Line(first.SameAs(second) && c[0].count == 4 && c[1].count == 3 && c[2].count == 2 && c[3].count == 3 &&
                    std::fabs(first.sliders[kExposureSlider] - 0.3f) < 1e-4f,
                L"配方读写",
                L"点数 " + std::to_wstring(c[0].count) + L"/" + std::to_wstring(c[1].count) + L"/" +
                    std::to_wstring(c[2].count) + L"/" + std::to_wstring(c[3].count) + L"；写回 \"" + written + L"\"");
}

// The lowest and highest luma level holding pixels; -1, -1 for an empty set.
std::pair<int, int> UsedLumaRange(const HistogramSet& set) {
    int low = -1, high = -1;
    for (int level = 0; level < 256; ++level)
        if (set.bins[kHistogramLuma][level] > 0) {
            if (low < 0) low = level;
            high = level;
        }
    return {low, high};
}

void CheckAutoCurve(HistReport& report, HistogramRenderer& renderer, const Images& images) {
    HistogramSet before, after;
    Recipe autoRecipe;
    bool rendered = RenderAndCountHistogram(renderer, images.narrowRamp, 256, 16, Recipe{}, before);
    if (rendered) {
        AutoLevelsCurve(before.bins[kHistogramLuma], autoRecipe);
        rendered = RenderAndCountHistogram(renderer, images.narrowRamp, 256, 16, autoRecipe, after);
    }
    const auto [low, high] = UsedLumaRange(after);
    // The narrow ramp uses luma 64 to 191. The auto curve must stretch it so the lowest used level
    // is at most 3 and the highest is above 251.
    report.Line(rendered && low >= 0 && low <= 3 && high > 251, L"自动曲线",
                L"自动后范围 " + std::to_wstring(low) + L"~" + std::to_wstring(high) + L"（原来 64~191）；配方 \"" +
                    RecipeToString(autoRecipe) + L"\"");
}

void CheckExpandedSections(HistReport& report) {
    const std::wstring scratch = TempFolderPath() + L"qe-histtest-settings.ini";
    // The current mask is remembered and restored at the end, so the test leaves the editor's
    // sections as it found them.
    const int remembered = GetEditExpandedMask();
    DeleteFileW(scratch.c_str());

    SetEditExpandedMask(82);
    SaveViewSettings(scratch, GetEditExpandedMask());
    // The mask is cleared before reloading, so readBack can only come from the file.
    SetEditExpandedMask(0);
    const int readBack = LoadViewSettings(scratch).editExpanded;
    SetEditExpandedMask(readBack);
    const int applied = GetEditExpandedMask();

    SetEditExpandedMask(0);
    SaveViewSettings(scratch, GetEditExpandedMask());
    const int collapsed = LoadViewSettings(scratch).editExpanded;

    DeleteFileW(scratch.c_str());
    // A file from before the sections were remembered: other keys, no "editExpanded".
    const SettingWrite older[] = {{L"view", L"fullscreen", L"0"}, {L"view", L"infoPanel", L"1"}};
    WriteSettings(scratch, older);
    const ViewSettings old = LoadViewSettings(scratch);
    SetEditExpandedMask(old.editExpanded);
    const int defaults = GetEditExpandedMask();
    DeleteFileW(scratch.c_str());
    SetEditExpandedMask(remembered);

    const bool lightOpen = (defaults & 1) != 0;
    const bool curveClosed = (defaults & 16) == 0;
    const bool otherKeys = !old.fullscreen && old.infoPanel;
    // 82 is 64 + 16 + 2 and must survive both save and load. A file without the key must load as
    // -1, and applying -1 must give the default mask of 1: bit 1 open and bit 16 closed.
    report.Line(readBack == 82 && applied == 82 && collapsed == 0 && old.editExpanded == -1 && defaults == 1 &&
                    otherKeys,
                L"设置：各组展开",
                L"写入 82 → 读回 " + std::to_wstring(readBack) + L"（应用后 " + std::to_wstring(applied) +
                    L"）；全收起写入 0 → 读回 " + std::to_wstring(collapsed) + L"；旧文件读出 " +
                    std::to_wstring(old.editExpanded) + L" → 默认 " + std::to_wstring(defaults) + L"（光效展开 " +
                    YesNo(lightOpen) + L"、曲线收起 " + YesNo(curveClosed) + L"）；旧文件别的项照常读出 " +
                    YesNo(otherKeys));
}

void CheckWorkerPreCurve(HistReport& report, const Images& images, int slider) {
    const auto pixels = std::make_shared<const std::vector<uint8_t>>(images.halves);
    Recipe recipe;
    recipe.sliders[slider] = 1.0f;
    // Each call sets one of the invert, blur or motion sliders to full strength on the halves
    // image and asks the background worker for a histogram.
    RequestHistogram(nullptr, pixels, 96, 64, recipe);

    HistogramResult result;
    bool arrived = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    while (!arrived && std::chrono::steady_clock::now() < deadline) {
        HistogramResult taken;
        // Results are polled every 10 ms for up to 5 s. Only a result whose source pointer and
        // recipe match this request counts, so a late result from an earlier request is discarded.
        if (TakeHistogram(taken) && taken.source == pixels.get() && taken.recipe.SameAs(recipe)) {
            result = std::move(taken);
            arrived = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const auto& before = result.beforeCurve.bins[kHistogramLuma];
    const auto& final = result.final.bins[kHistogramLuma];
    // The pre-curve bins must still show the untouched halves, 3072 pixels at 48 and at 192, and
    // the pre-curve pixels must equal the input. The final bins must differ, proving the slider
    // took effect.
    const bool ok = arrived && result.beforeCurve.valid && result.width == 96 && result.height == 64 &&
                    result.beforeCurvePixels == *pixels && before[48] == 3072 && before[192] == 3072 &&
                    !(final[48] == before[48] && final[192] == before[192]);
    report.Line(ok, L"Background pre-curve excludes downstream effects", std::to_wstring(slider));
}

}  // namespace

bool RenderAndCountHistogram(HistogramRenderer& renderer, const std::vector<uint8_t>& pixels, uint32_t width,
                             uint32_t height, const Recipe& recipe, HistogramSet& set) {
    // The renderer's previous source is dropped first, so every check renders its own pixels. A
    // buffer smaller than width x height x 4 is rejected.
    DropHistogramSource(renderer);
    std::vector<uint8_t> rendered;
    uint32_t w = 0, h = 0;
    if (pixels.size() < size_t(width) * height * 4 ||
        !RenderForHistogram(renderer, pixels.data(), width, height, recipe, rendered, w, h))
        return false;
    // The set is cleared before counting, and counting uses the rendered size w x h, which need
    // not match the input.
    set = HistogramSet{};
    CountHistogram(rendered.data(), w, h, set);
    return true;
}

double HistogramChannelMean(const HistogramSet& set, int channel) {
    if (set.pixelCount <= 0 || channel < 0 || channel > 3) return 0;
    double sum = 0;
    // The mean is the sum of level x count over pixelCount. On the ramp, each level 0 to 255 holds
    // 16 pixels: 16 x 32640 / 4096 = 127.5. An empty set or a channel outside 0 to 3 gives 0.
    for (int level = 0; level < 256; ++level) sum += level * double(set.bins[channel][level]);
    return sum / set.pixelCount;
}

int RunHistTest() {
    HistReport report;
    if (!report.file.Open(TempFolderPath() + L"qe-histtest.txt", ReportMode::Replace)) return kTestExitReportFailed;

    const Images images;
    CheckPreCurveRecipe(report);
    HistogramRenderer renderer;
    CheckPlainImages(report, renderer, images);
    CheckCurves(report, renderer, images);
    CheckCurveRules(report);
    CheckAutoCurve(report, renderer, images);
    CheckExpandedSections(report);
    for (int slider : {kInvertSlider, kBlurSlider, kMotionSlider}) CheckWorkerPreCurve(report, images, slider);

    // The worker is cancelled before the renderer's device is released.
    CancelHistogram();
    report.file.Write(std::wstring(L"# ") + (report.failed == 0 ? L"全部通过" : L"有失败") + L"\n");
    report.file.Close();
    ReleaseHistogramDevice(renderer);
    return VerdictExitCode(report.failed);
}
