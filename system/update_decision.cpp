/*
 * Holds the update check's decisions, kept apart from the network and the files. It decides
 * whether a check is throttled, what a fetch result means, what to do with a verified manifest,
 * how to judge a finished download, and whether a pending installer may be handed over. Each
 * function takes values the caller has already read and returns a result, so every case can be
 * tried with plain data.
 */
#include "system/update_decision.h"

#include <vector>

#include "base/utf8.h"

namespace {

// Checks that counted as an answer are spaced six hours apart.
constexpr uint64_t kThrottleSeconds = 6 * 3600;

// Installer names are ASCII (IsValidInstallerName, also checked when pending.txt
// is read), so comparing them without regard to case needs no locale.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

bool AttemptsUsedUp(const std::optional<InstallAttempts>& attempts, std::string_view version) {
    // Attempts count only for the same version, so a newer manifest starts over at zero.
    return attempts && attempts->version == version && attempts->count >= kMaxInstallAttempts;
}

std::optional<uint64_t> ThrottleMinutes(std::string_view checkedText, uint64_t nowSeconds) {
    std::vector<std::string> lines = SplitLines(checkedText);
    uint64_t last = 0;
    // There is no throttle if the text is empty or unparsable, if the stored time lies in the
    // future, or once six hours have passed. For example, a last check at 1000 and now at 8530
    // gives 7530 s, which is 125 minutes.
    if (lines.empty() || !ParseDecimalU64(lines[0], last) || last > nowSeconds ||
        nowSeconds - last >= kThrottleSeconds)
        return std::nullopt;
    return (nowSeconds - last) / 60;
}

ManifestFetchVerdict JudgeManifestFetch(int httpCode) {
    // A stop or a failed exchange is no answer: the next check may fetch at once.
    if (httpCode == kHttpStopped) return {false, Result::Stopped};
    if (httpCode == kHttpNetError) return {false, Result::NetError};
    // A 404 and other unexpected outcomes still count as an answer and start the throttle.
    if (httpCode == kHttpNotFound) return {true, Result::NotFound};
    if (httpCode != kHttpComplete) return {true, Result::NetError};
    return {true, std::nullopt};
}

ManifestDecision DecideOnManifest(const Manifest& manifest, std::string_view downloadPrefix,
                                  std::wstring_view currentVersion, const std::optional<InstallAttempts>& attempts,
                                  const std::optional<PendingInstall>& pending) {
    ManifestDecision decision;
    std::string_view url = manifest.url;
    if (url.size() < downloadPrefix.size() || url.substr(0, downloadPrefix.size()) != downloadPrefix) {
        decision.result = Result::BadUrl;
        return decision;
    }
    // The file name is whatever follows the download prefix; a URL that doesn't start with the
    // prefix is BadUrl.
    decision.fileName = std::string(url.substr(downloadPrefix.size()));
    if (!IsValidInstallerName(decision.fileName)) {
        decision.result = Result::BadUrl;
        return decision;
    }

    std::wstring version = WideFromUtf8(manifest.version);
    decision.detail = L"清单版本 " + version;
    // The whole converted text is checked, so an escaped NUL or a lone surrogate in
    // the version cannot cut it short into a valid one.
    if (CompareVersions(version, currentVersion) <= 0) {
        decision.result = Result::NotNewer;
        return decision;
    }
    if (AttemptsUsedUp(attempts, manifest.version)) {
        decision.result = Result::GaveUp;
        return decision;
    }
    // A pending installer whose name differs by more than case is deleted once the new one is
    // stored. A name that differs only in case refers to the same file, which the download
    // replaces.
    if (pending && !SameNameIgnoringCase(pending->fileName, decision.fileName))
        decision.replacedInstaller = pending->fileName;
    // Every field must match exactly for the file already on disk to be checked instead of
    // downloaded again.
    const bool samePending = pending && pending->version == manifest.version &&
                             pending->fileName == decision.fileName && pending->sha256 == manifest.sha256 &&
                             pending->size == manifest.size;
    decision.action = samePending ? ManifestAction::VerifyPending : ManifestAction::Download;
    return decision;
}

DownloadVerdict JudgeDownload(int httpCode, bool writeOk, uint64_t bytes, std::string_view digest,
                              const Manifest& manifest) {
    if (httpCode == kHttpStopped) return {Result::Stopped, {}};
    // An overlong download is reported as a size mismatch; a short one is caught by the byte count
    // below.
    if (httpCode == kHttpTooLong) return {Result::BadSize, L"，下载的文件大小对不上"};
    if (httpCode != kHttpComplete || !writeOk) return {Result::NetError, {}};
    if (bytes != manifest.size) return {Result::BadSize, L"，下载的文件大小对不上"};
    // An empty digest never passes.
    if (digest.empty() || digest != manifest.sha256) return {Result::BadHash, L"，下载的文件 SHA-256 对不上"};
    return {Result::Downloaded, {}};
}

HandOverDecision DecideHandOver(const std::optional<PendingInstall>& pending, std::wstring_view currentVersion,
                                const std::optional<InstallAttempts>& attempts) {
    if (!pending) return {HandOverAction::NothingPending, 0};
    if (CompareVersions(WideFromUtf8(pending->version), currentVersion) <= 0) return {HandOverAction::NotNewer, 0};
    // The earlier attempt count is passed on only when it belongs to the pending version.
    const uint64_t previous = attempts && attempts->version == pending->version ? attempts->count : 0;
    if (AttemptsUsedUp(attempts, pending->version)) return {HandOverAction::GaveUp, previous};
    return {HandOverAction::VerifyAndStart, previous};
}
