/*
 * Runs the platform media-session query on a detached thread and waits at most seven seconds for
 * its answer through a promise shared by pointer, so a stalled query cannot stall the test. A
 * timeout or a failure to start the thread becomes a failed result with a line of its own. The
 * exit code shows only whether the report could be written; the verdict goes into the report.
 */
#include "diagnostics/media_test.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "base/self_test_report.h"
#include "viewer/media_session_winrt.h"

namespace {

constexpr auto kQueryLimit = std::chrono::seconds(7);

void QueryMediaSession(std::shared_ptr<std::promise<MediaTestResult>> promise) {
    const MediaSessionQuery query = QueryCurrentMediaSession();
    try {
        promise->set_value({query.ok, query.text});
    } catch (...) {
        // The waiter gave up already; nothing left to tell.
    }
}

MediaTestResult AskWithTimeLimit() {
    try {
        // Shared with the detached thread, which may outlive this call.
        auto promise = std::make_shared<std::promise<MediaTestResult>>();
        std::future<MediaTestResult> answer = promise->get_future();
        std::thread(QueryMediaSession, promise).detach();
        // On a timeout the detached thread keeps running, and its later answer lands in a promise
        // that nothing reads any more.
        if (answer.wait_for(kQueryLimit) != std::future_status::ready) {
            return {false, L"Media query timed out (7 seconds)\n"};
        }
        return answer.get();
    } catch (...) {
        // Starting a std::thread throws std::system_error when no thread can be created; that
        // failure, like any other exception here, becomes a failed result.
        return {false, L"Cannot start media query\n"};
    }
}

}  // namespace

std::wstring MediaReportText(const MediaTestResult& result) {
    return (result.ok ? L"通过 1，失败 0\n" : L"通过 0，失败 1\n") + result.text;
}

int RunMediaTest(const std::wstring& reportPath) {
    const MediaTestResult result = AskWithTimeLimit();
    ReportFile report;
    if (!report.Open(reportPath, ReportMode::Replace)) return kTestExitReportFailed;
    report.Write(MediaReportText(result));
    report.Close();
    return kTestExitPassed;
}
