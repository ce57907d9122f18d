/*
 * Implements the MediaSession seam over the Windows Runtime media session manager.
 * RequestMediaSessionManager activates the manager's factory by class name, starts RequestAsync
 * and waits on the operation. CurrentSession then wraps the manager's current session in a
 * SystemMediaSession, whose play and pause start an operation and block on it the same way. No
 * completion handlers are registered: every wait polls the operation's status with a time limit.
 * QueryCurrentMediaSession runs the same steps on its own COM initialisation and turns each
 * outcome into report text.
 */
#include "viewer/media_session_winrt.h"

#include <roapi.h>
#include <winstring.h>

#include "base/number_format.h"
#include "base/scoped_win.h"
#include "base/utf8.h"

using Microsoft::WRL::ComPtr;
using namespace media_winrt;

namespace {

// A player that never answers must not hold the worker forever.
constexpr DWORD kAsyncWaitLimitMs = 10000;

// A call that succeeded but handed back null still counts as a failure. For example, S_OK with no
// factory becomes E_FAIL, so ok() is false.
MediaCallResult Failed(HRESULT hr, const char* call) { return {FAILED(hr) ? hr : E_FAIL, call}; }

// Waits until the operation left the started state; S_OK only when it completed.
HRESULT WaitForOperation(IInspectable* operation) {
    ComPtr<IAsyncInfoView> info;
    // Any WinRT async operation exposes IAsyncInfo, so one poller serves every result type.
    HRESULT hr = operation->QueryInterface(kIidAsyncInfo, reinterpret_cast<void**>(info.GetAddressOf()));
    if (FAILED(hr)) return hr;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        int32_t status = 0;
        hr = info->get_Status(&status);
        if (FAILED(hr)) return hr;
        // Status values as in IAsyncInfoView: 0 is still started, 1 completed, 2 canceled, 3
        // error.
        if (status == 1) return S_OK;
        if (status != 0) {
            HRESULT code = E_FAIL;
            info->get_ErrorCode(&code);
            // A canceled operation may report a non-failing error code; E_ABORT keeps the result a
            // failure.
            return FAILED(code) ? code : E_ABORT;
        }
        // GetTickCount64 subtraction stays correct across wraparound. Polling every 2 ms gives up
        // after about 10 s with a timeout HRESULT.
        if (GetTickCount64() - start > kAsyncWaitLimitMs) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        Sleep(2);
    }
}

template <class Result>
HRESULT AwaitResult(IAsyncOperationOf<Result>* operation, Result& result) {
    const HRESULT hr = WaitForOperation(operation);
    // GetResults is called only after the operation completed.
    return FAILED(hr) ? hr : operation->GetResults(&result);
}

class SystemMediaSession : public MediaSession {
public:
    explicit SystemMediaSession(ComPtr<ISession> session) : session_(std::move(session)) {}

    bool ReadPlaybackStatus(int32_t& status) override {
        ComPtr<IPlaybackInfo> info;
        // A success with no playback info is treated as a failed read.
        if (FAILED(session_->GetPlaybackInfo(info.GetAddressOf())) || !info) return false;
        return SUCCEEDED(info->get_PlaybackStatus(&status));
    }
    bool TryPlay(bool& accepted) override { return Await(session_->TryPlayAsync(Op()), accepted); }
    bool TryPause(bool& accepted) override { return Await(session_->TryPauseAsync(Op()), accepted); }

private:
    // ComPtr::GetAddressOf does not release what it holds, so the old operation is reset before
    // the call writes a new one.
    IAsyncOperationOf<boolean>** Op() {
        operation_.Reset();
        return operation_.GetAddressOf();
    }
    bool Await(HRESULT started, bool& accepted) {
        accepted = false;
        // When the request could not be started, accepted stays false and the call reports
        // failure.
        if (FAILED(started) || !operation_) return false;
        boolean result = 0;
        const HRESULT hr = AwaitResult(operation_.Get(), result);
        // The operation is released after every wait, so the next Op starts from an empty pointer.
        operation_.Reset();
        if (FAILED(hr)) return false;
        // Success only means the platform answered. accepted separately tells whether the player
        // agreed, for example false for a player that refuses to pause.
        accepted = result != 0;
        return true;
    }

    ComPtr<ISession> session_;
    ComPtr<IAsyncOperationOf<boolean>> operation_;
};

}  // namespace

MediaCallResult RequestMediaSessionManager(ComPtr<IManager>& manager) {
    manager.Reset();
    UniqueHString className;
    HRESULT hr = WindowsCreateString(kManagerClass, static_cast<UINT32>(wcslen(kManagerClass)), className.put());
    if (FAILED(hr)) return Failed(hr, "WindowsCreateString");
    ComPtr<IManagerStatics> statics;
    hr = RoGetActivationFactory(className.get(), kIidManagerStatics, reinterpret_cast<void**>(statics.GetAddressOf()));
    if (FAILED(hr) || !statics) return Failed(hr, "RoGetActivationFactory");
    ComPtr<IAsyncOperationOf<IManager*>> request;
    hr = statics->RequestAsync(request.GetAddressOf());
    if (FAILED(hr) || !request) return Failed(hr, "RequestAsync");
    IManager* result = nullptr;
    // On success, result carries the reference GetResults produced.
    hr = AwaitResult(request.Get(), result);
    if (FAILED(hr)) return Failed(hr, "RequestAsync (completion)");
    // Attach adopts that reference without adding one. A null result leaves manager null with an
    // ok result, which callers check separately.
    manager.Attach(result);
    return {};
}

std::unique_ptr<MediaSession> SystemMediaSessionSource::CurrentSession() {
    ComPtr<IManager> manager;
    // The manager is requested anew for each capture, so the session is always the current one at
    // that moment.
    if (!RequestMediaSessionManager(manager).ok() || !manager) return nullptr;
    ComPtr<ISession> session;
    if (FAILED(manager->GetCurrentSession(session.GetAddressOf())) || !session) return nullptr;
    return std::make_unique<SystemMediaSession>(std::move(session));
}

const wchar_t* PlaybackStatusWord(int32_t status) {
    static const wchar_t* const kWords[] = {L"Closed", L"Opened", L"Changing", L"Stopped", L"Playing", L"Paused"};
    // Only 0 through 5 index the table; anything else, including negatives, reads "Unknown".
    return status >= 0 && status < 6 ? kWords[status] : L"Unknown";
}

namespace {

std::wstring FailureLine(const char* call, HRESULT hr) {
    // Produces one report line such as "RequestAsync failed: 0x…" with the HRESULT in hex.
    return WideFromUtf8(call) + L" failed: 0x" + HexCode(static_cast<uint32_t>(hr)) + L"\n";
}

}  // namespace

MediaSessionQuery QueryCurrentMediaSession() {
    MediaSessionQuery out;
    // The query initialises COM itself, so it can run on any thread without the media worker.
    const ScopedComInit com(COINIT_MULTITHREADED);
    if (!com) {
        out.text = FailureLine("CoInitializeEx", com.hr());
        return out;
    }
    {
        ComPtr<IManager> manager;
        const MediaCallResult request = RequestMediaSessionManager(manager);
        if (!request.ok() || !manager) {
            out.text = L"Manager unavailable\n";
            if (!request.ok()) out.text += FailureLine(request.failedCall, request.hr);
        } else {
            // ok means only that the manager was obtained: "No current media session" keeps it
            // true, while a failing later call clears it.
            out.ok = true;
            ComPtr<ISession> session;
            const HRESULT hr = manager->GetCurrentSession(session.GetAddressOf());
            if (FAILED(hr)) {
                out.ok = false;
                out.text = FailureLine("GetCurrentSession", hr);
            } else if (!session) {
                out.text = L"No current media session\n";
            } else {
                UniqueHString id;
                ComPtr<IPlaybackInfo> info;
                int32_t status = -1;
                HRESULT step = session->get_SourceAppUserModelId(id.put());
                if (FAILED(step)) {
                    out.ok = false;
                    out.text = FailureLine("SourceAppUserModelId", step);
                } else if (FAILED(step = session->GetPlaybackInfo(info.GetAddressOf())) || !info ||
                           FAILED(step = info->get_PlaybackStatus(&status))) {
                    out.ok = false;
                    // E_POINTER stands in when every call succeeded but no playback info came
                    // back.
                    out.text = FailureLine("GetPlaybackInfo", FAILED(step) ? step : E_POINTER);
                } else {
                    UINT32 length = 0;
                    // HSTRING buffers carry their own length; the explicit length is used, and a
                    // null buffer gives an empty id.
                    const wchar_t* raw = WindowsGetStringRawBuffer(id.get(), &length);
                    out.text = L"SourceAppUserModelId: " + std::wstring(raw ? raw : L"", raw ? length : 0) +
                               L"\nPlaybackStatus: " + PlaybackStatusWord(status) + L"\n";
                }
            }
        }
    }
    return out;
}
