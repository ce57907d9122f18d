// The one record of edit mode: the photo being edited, the working and the
// stored recipe, the undo history, the tab, scroll, pointer and drag state and
// the tools' view state. It is constructed before WinMain and lives until the
// process ends; only the UI thread touches it, and only through the panel's
// operations (edit_panel.h and the helpers below).
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <wrl/client.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/engine/effect_graph.h"
#include "edit/engine/histogram_counts.h"
#include "edit/engine/recipe.h"

// A clickable element registered while it is painted. code 0 swallows hits
// without an action; aux is a slider's track; clipped regions lie in the
// panel's scrolling area and are dead above it.
struct HitRegion {
    int code = 0;
    D2D1_RECT_F rect{};
    D2D1_RECT_F aux{};
    bool clipped = false;
};

// Appends a region to the list the last paint registers; `clipped` for one in
// the panel's scrolling area.
void RegisterHitRegion(int code, const D2D1_RECT_F& rect, bool clipped, const D2D1_RECT_F& aux = {});
// The eased hover highlight of a hit code, 0..1; 0 when it never was hovered.
float EasedHover(int code);

// What a running drag moves (EditSession::dragCode): the hit code of the
// pressed element, plus the slider, mask or row for the ranges.
constexpr int kDragBefore = 1;
constexpr int kDragSliders = 200;
constexpr int kDragStraighten = 430;
constexpr int kDragCropFrame = 600;
constexpr int kDragCurvePoint = 700;
constexpr int kDragMasks = 820;
constexpr int kDragMaskSliders = 860;

// The mouse captured by the main window for a drag, and let go at its end.
void CaptureMainMouse();
void ReleaseMainCapture();

// How long the panel takes to open or close.
constexpr double kOpenCloseMs = 250;

constexpr int kEditTabCount = 4;
constexpr size_t kMaxUndoSteps = 200;

struct EditSession {
    bool editing = false;
    bool closing = false;
    double animStart = 0;
    std::wstring path;
    Recipe working;
    Recipe storedRecipe;
    Recipe closingRecipe;
    int tab = 0;  // 0 adjust, 1 filters, 2 crop, 3 local
    std::array<bool, kSectionCount> sectionExpanded{true};
    std::array<double, kSectionCount> sectionOpen{1.0};
    std::array<float, kEditTabCount> scroll{};
    std::array<float, kEditTabCount> contentHeight{};
    float scrollTop = 0;
    bool beforeHeld = false;
    bool beforeKey = false;
    bool altHeld = false;
    bool focused = false;
    double gridFade = 0;
    std::vector<HitRegion> regions;
    // The last paint found no room for Revert on the edit bar: the More menu carries it.
    bool revertInMore = false;
    int hoverCode = 0;
    std::map<int, double> hoverFade;
    int dragCode = 0;
    bool fineDrag = false;
    int cropHandle = 0;
    int pressX = 0, pressY = 0;
    float pressValue = 0;
    std::array<double, 4> cropAtPress{};
    Recipe undoBase;
    std::vector<Recipe> undoStack, redoStack;  // newest last
    // The crop view: scale 0 fits again at the next paint.
    double viewScale = 0, viewOffsetX = 0, viewOffsetY = 0;
    std::array<float, 4> refitFrom{};
    double refitStart = -1;
    bool freezeView = false;
    std::array<double, 4> cropAnimFrom{}, cropAnimTo{};
    std::array<float, 4> cropOnScreen{};
    double cropAnimStart = -1;
    bool cropAnimActive = false;
    std::wstring pendingPath;
    // The histogram shown in the adjust tab: the latest result kept whole (the
    // curve editor draws and picks from it, the curve's Auto fits its
    // before-curve set), the fade's two ends as red, green
    // and blue heights, and the recipe of the last request.
    HistogramResult histogram;
    bool histogramRequested = false;
    bool histogramShown = false;
    std::array<float, 768> histFrom{}, histTo{};
    double histFadeStart = -1;
    Recipe histogramRecipe;
    // The curve editor: the channel shown, the picker, the dragged point with
    // its curve at the press, and the graph's inner area at the last paint.
    int curveChannel = 0;
    int pickMode = 0;
    int curvePoint = -1;
    ToneCurve curveAtPress;
    D2D1_RECT_F curveArea{};
    // Where the edited photo was drawn at the last paint (client pixels).
    D2D1_RECT_F previewRect{};
    bool previewRectValid = false;
    // The local tab.
    int selectedMask = -1;
    int addMode = 0;
    int maskHandle = 0;  // the grabbed handle; 10 while a new mask is drawn
    LocalMask maskAtPress;
    float maskPressU = 0, maskPressV = 0;  // the press in fractions of the source photo
    // The red weight tint of the selected mask and what it was made from.
    Microsoft::WRL::ComPtr<ID2D1Bitmap> maskTint;
    std::wstring maskTintKey;
    // The screen-size copy of the photo the preview is rendered from, made once
    // per session (and again after the device was lost): rendering the
    // full-resolution decode through the effect chain at every frame of a drag
    // would cost seconds per frame.
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> previewSource;
    uint32_t previewSourceGeneration = 0;
    // The preview's own effects, kept between frames so a drag re-renders at the frame rate.
    EffectCache previewCache;
    // The copy of at most 480 pixels a side that the filter tiles and the
    // histogram requests render from, made once per session; the tiles draw it
    // as a bitmap on the window's device context, each through its own effects.
    std::shared_ptr<const PreviewPixels> previewPixels;
    uint32_t filterThumbWidth = 0, filterThumbHeight = 0;
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> filterThumbBitmap;
    uint32_t filterThumbGeneration = 0;
    std::vector<EffectCache> filterThumbCaches;
};

EditSession& TheEditSession();
// A copy of the dragged slider's region, taken at the press; aux is its track.
HitRegion& DragRegion();
// Drops the preview copy, its bitmap and the tiles' effects (the panel opened or closed).
void ReleaseFilterPreviews(EditSession& session);

// The undo snapshot every change begins with, and the step it records.
void TakeUndoSnapshot();
void PushRecipeUndo();
void UndoEdit();
void RedoEdit();

void LeaveEditMode(bool save);
void Cancel();
void Revert();
void RevertToOriginal();

// The size of the edit bar and the panel, in pixels.
float EditTopBarHeight();
float EditPanelWidth();
