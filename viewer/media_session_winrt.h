// The system's current media session through the Windows Runtime global system
// media transport controls (Windows.Media.Control). MinGW's headers lack these
// interfaces, so the few used here are declared below from their public
// documentation: only the methods up to the last one called, in vtable order.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "viewer/media_control.h"

namespace media_winrt {

// IAsyncInfo: the status of any asynchronous operation.
struct IAsyncInfoView : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(int32_t* status) = 0;  // 0 started, 1 completed, 2 canceled, 3 error
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
inline constexpr GUID kIidAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IAsyncOperation<T>; only ever reached through a typed return, never queried.
template <class Result>
struct IAsyncOperationOf : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(Result* results) = 0;
};

struct IPlaybackInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Controls(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(int32_t* value) = 0;
};

struct ISession : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryGetMediaPropertiesAsync(IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimelineProperties(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlaybackInfo(IPlaybackInfo** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryPlayAsync(IAsyncOperationOf<boolean>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryPauseAsync(IAsyncOperationOf<boolean>** operation) = 0;
};

struct IManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** session) = 0;
};

struct IManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RequestAsync(IAsyncOperationOf<IManager*>** operation) = 0;
};
// IGlobalSystemMediaTransportControlsSessionManagerStatics
inline constexpr GUID kIidManagerStatics = {0x2050C4EE, 0x11A0, 0x57DE, {0xAE, 0xD7, 0xC9, 0x7C, 0x70, 0x33, 0x82, 0x45}};
inline constexpr wchar_t kManagerClass[] = L"Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";

}  // namespace media_winrt

// The outcome of one platform step: hr and the name of the call that failed.
struct MediaCallResult {
    HRESULT hr = S_OK;
    const char* failedCall = nullptr;
    bool ok() const { return SUCCEEDED(hr); }
};

// Requests the session manager and waits for it (the calling thread must be in
// the multithreaded apartment). manager stays null when there is none.
MediaCallResult RequestMediaSessionManager(Microsoft::WRL::ComPtr<media_winrt::IManager>& manager);

// The system's current session, asked anew for every capture.
class SystemMediaSessionSource : public MediaSessionSource {
public:
    std::unique_ptr<MediaSession> CurrentSession() override;
};

// A report of the session for the media self-test.
struct MediaSessionQuery {
    bool ok = false;    // the session manager could be obtained
    std::wstring text;  // the report text, line feeds included
};
MediaSessionQuery QueryCurrentMediaSession();
// "Closed", "Opened", "Changing", "Stopped", "Playing", "Paused", else "Unknown".
const wchar_t* PlaybackStatusWord(int32_t status);
