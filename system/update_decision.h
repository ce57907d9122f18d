// The updater's decisions over what it has read, apart from the network and the
// files: whether checked.txt throttles a check, what a manifest answer means,
// what to do with a verified manifest given attempts.txt and pending.txt, how a
// transfer ended, and whether a pending installer is handed over at exit. The
// platform halves (update_check.cpp, updater.cpp) read, fetch and write around them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/update_manifest.h"

// The outcome of one check; its word (ResultWord) goes to last.txt and result.txt.
enum class Result {
    Throttled = 0,
    NetError = 1,
    NotFound = 2,
    BadManifest = 3,
    BadSignature = 4,
    BadUrl = 5,
    NotNewer = 6,
    GaveUp = 7,
    AlreadyHave = 8,
    BadSize = 9,
    BadHash = 10,
    Downloaded = 11,
    Stopped = 12,
};

// What HttpGet answers.
enum HttpGetCode {
    kHttpComplete = 0,
    kHttpNotFound = 1,
    kHttpBadStatus = 2,
    kHttpNetError = 3,
    kHttpTooLong = 4,
    kHttpStopped = 5,
    kHttpSinkRefused = 6,
};

// An installer that fails to update the program is started again at later exits,
// but only this many times per version: after that the updater neither starts
// nor downloads that version again, and a newer one starts afresh.
inline constexpr uint64_t kMaxInstallAttempts = 3;

// pending.txt: a verified installer waiting to be started.
struct PendingInstall {
    std::string version;
    std::string fileName;
    std::string sha256;
    uint64_t size = 0;
};

// attempts.txt: how often the installer of a version was started.
struct InstallAttempts {
    std::string version;
    uint64_t count = 0;
};

// The attempts record is for this version (byte for byte) and has used up its starts.
bool AttemptsUsedUp(const std::optional<InstallAttempts>& attempts, std::string_view version);

// Minutes since the check recorded in checked.txt when it is under six hours old
// (and not in the future); nothing when the text does not throttle.
std::optional<uint64_t> ThrottleMinutes(std::string_view checkedText, uint64_t nowSeconds);

// How the manifest fetch ended: any answer of the server starts a new throttle
// period; a result when the check ends here, nothing when the body is to be read.
struct ManifestFetchVerdict {
    bool startsThrottle = false;
    std::optional<Result> result;
};
ManifestFetchVerdict JudgeManifestFetch(int httpCode);

enum class ManifestAction {
    Report,         // the check ends with the decision's result
    VerifyPending,  // the same installer is pending: AlreadyHave while its file verifies, else Download
    Download,
};

struct ManifestDecision {
    ManifestAction action = ManifestAction::Report;
    Result result = Result::BadUrl;  // for Report
    std::string fileName;            // the installer's name taken from the url
    std::wstring detail;             // "清单版本 " + version once the url passed; empty leaves the detail
    std::string replacedInstaller;   // an older pending installer a successful download deletes
};

// A manifest already parsed and its signature verified, against the download
// prefix, the running version and the state files (nothing when absent or unreadable).
ManifestDecision DecideOnManifest(const Manifest& manifest, std::string_view downloadPrefix,
                                  std::wstring_view currentVersion, const std::optional<InstallAttempts>& attempts,
                                  const std::optional<PendingInstall>& pending);

// How an installer transfer ended: Downloaded, or the failure with the text added to the detail.
struct DownloadVerdict {
    Result result = Result::Downloaded;
    std::wstring detailSuffix;
};
// digest is the transfer's SHA-256 in lower-case hex, empty when hashing failed.
DownloadVerdict JudgeDownload(int httpCode, bool writeOk, uint64_t bytes, std::string_view digest,
                              const Manifest& manifest);

// The hand-over at exit of what pending.txt names.
enum class HandOverAction { NothingPending, NotNewer, GaveUp, VerifyAndStart };
struct HandOverDecision {
    HandOverAction action = HandOverAction::NothingPending;
    uint64_t previousAttempts = 0;  // starts of this version so far
};
HandOverDecision DecideHandOver(const std::optional<PendingInstall>& pending, std::wstring_view currentVersion,
                                const std::optional<InstallAttempts>& attempts);
