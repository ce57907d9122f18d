// The viewer's one process-wide state record and the Direct2D device resources.
// Only the UI thread touches it.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "photo/decode_pool.h"
#include "photo/image.h"
#include "photo/photo_entry.h"
#include "viewer/hud_services.h"
#include "viewer/overlay_zone.h"
#include "viewer/view_model.h"

using Microsoft::WRL::ComPtr;

// The viewer's photo list and the index of the current photo (-1 = none). A new
// list or a new current photo goes through the operations below, which move the
// decode pool to the same list in the same step.
struct PhotoList {
    std::vector<PhotoEntry> photos;
    int current = -1;

    // A folder or file opened afresh: the pool forgets every decode of the old list.
    void Open(std::vector<PhotoEntry> list, int index, DecodePool& pool);
    // The list changed under the viewer (rebuilt, re-sorted, refreshed, photos
    // removed): the pool keeps the decodes of paths still listed, at their new
    // indexes, except those of changedPaths.
    void Replace(std::vector<PhotoEntry> list, int index, DecodePool& pool,
                 const std::set<std::wstring>& changedPaths);
    // The files of these listed paths look different now (the list stays): their
    // decodes are dropped.
    void Redecode(const std::set<std::wstring>& changedPaths, DecodePool& pool);
    // Another photo of the same list becomes current.
    void MoveTo(int index, DecodePool& pool);
};

// The photo on screen.
struct ShownPhoto {
    ComPtr<ID2D1Bitmap1> bitmap;  // bitmap of image on the device context
    int shownIndex = -1;          // list index image belongs to, -1 = none
    bool shownIsFull = false;     // image is the on-demand full-resolution decode
    uint32_t bitmapWidth = 0, bitmapHeight = 0;
    ImagePtr image;
    ImagePtr screenImage;  // the pool's screen-size image, kept beside a full-resolution image

    // Nothing on screen, as before the first photo.
    void Reset() { *this = ShownPhoto{}; }
};

struct AppState {
    HWND hwnd = nullptr;
    double startMs = 0;
    bool firstPhotoShown = false;
    double startupMs = -1.0;
    ComPtr<ID2D1Factory1> d2dFactory;
    ComPtr<ID2D1HwndRenderTarget> renderTarget;
    ComPtr<ID2D1DeviceContext> deviceContext;
    ComPtr<IDWriteFactory> dwriteFactory;
    uint32_t maxBitmapSize = 8192;
    DecodePool decodePool;
    bool decodePoolStarted = false;
    PhotoList list;
    ShownPhoto shown;
    ViewState view;  // the view transform and its animation
    bool fullscreen = false;
    WINDOWPLACEMENT savedPlacement{sizeof(WINDOWPLACEMENT)};
    bool diagnostics = false;
    bool softwareRender = false;
    bool dragging = false;
    int dragX = 0, dragY = 0;
    double navStartMs = -1.0;
    bool navPreviewReady = false;
    double lastNavMs = -1.0;
    bool lastNavHit = false;
    float dpiScale = 1.0f;
    AnimationValues animation;  // the chrome's, info panel's, toast's and hover fades
    double lastActivityMs = 0;
    std::wstring toastText;
    int toastStars = -1;  // -1 a text toast, 1..5 a star toast
    int mouseX = -1, mouseY = -1;
    bool hasIconFont = false;
    ComPtr<IDWriteTextFormat> hudTitleFormat, hudTextFormat, iconFormat, iconFormatLarge,
        infoLabelFormat, infoValueFormat, hudSmallFormat, stripLabelFormat;
    ComPtr<ID2D1SolidColorBrush> whiteBrush;
    ComPtr<ID2D1SolidColorBrush> uiBrush;
    std::map<int, ComPtr<ID2D1Bitmap>> stripBitmaps;
};

// The one record.
AppState& App();

// Viewer state kept beside the record (UI thread only).
struct ViewerExtras {
    bool reducedMotion = false;
    bool deviceLost = false;
    uint32_t deviceGeneration = 0;
    bool photoDrawnLastFrame = false;
    D2D1_RECT_F lastPhotoRect{};
    int lastPhotoIndex = -1;
    ComPtr<ID2D1Bitmap> crossfadeBitmap;
    D2D1_RECT_F crossfadeRect{};
    double crossfadeStartMs = 0;
    double crossfadeMs = 0;
    // The outgoing frame stays fully on screen (its fade not started) until the
    // next photo has something to show.
    bool crossfadeHeld = false;
    bool placeholderShown = false;
    int fullFailedIndex = -1;
    KeepZoomRecord keepZoom;
    std::wstring displayProfilePath;
};
ViewerExtras& Viewer();

// Creates the window's render target, its device context and the two brushes;
// does nothing when the target exists. The caller stays on GDI on failure.
HRESULT CreateRenderTarget();
// Releases every device-dependent resource (device loss, exit). Images stay.
void DiscardDeviceResources();
// Re-reads the display's colour profile; true when it changed.
bool RefreshDisplayProfile();
// Drops decoded images (after a colour change) so they are decoded again.
void ResetDecodedImages();

struct SizeU32 {
    uint32_t width = 0;
    uint32_t height = 0;
};
// Pixel size of the monitor holding most of the main window (primary as fallback).
SizeU32 MonitorSize();

// "software_render": a FALSE from IsSupported for the default target type means the
// platform cannot answer (a real target always supports it), not that it is software.
bool IsSoftwareRenderer(bool hardwareSupported, bool defaultSupported);
