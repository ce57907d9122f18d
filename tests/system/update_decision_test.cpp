/*
 * Tests for the pure update decisions. These cover throttling from the last-check record, judging
 * a manifest fetch, choosing an action for a manifest given install attempts and a pending
 * installer, judging a finished download, and deciding whether to start a pending installer. None
 * of these functions touch files or the network, so each case feeds values directly. The running
 * version is 0.7.0 throughout.
 */
#include "system/update_decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The trusted download prefix; installer URLs must start with it.
const std::string kPrefix = "https://updates.example/quillmere/download/";
// A well-formed lower-case hex digest of 64 characters.
const std::string kSha(64, 'a');

// A manifest whose size and digest match the `Pending` defaults, so only the version and URL vary.
Manifest ManifestOf(const std::string& version, const std::string& url) {
    Manifest manifest;
    manifest.version = version;
    manifest.url = url;
    manifest.sha256 = kSha;
    manifest.size = 1000;
    return manifest;
}

PendingInstall Pending(const std::string& version, const std::string& fileName, const std::string& sha = kSha,
                       uint64_t size = 1000) {
    return {version, fileName, sha, size};
}

// Minutes since the last check, rounded down, while that is under six hours; otherwise no
// throttle. For example, 6 × 3600 − 1 = 21,599 seconds gives 359 minutes, while exactly 21,600
// seconds is due again.
TEST(ThrottleMinutes, OnlyARecentPastCheckThrottles) {
    const uint64_t now = 1700000000;
    struct Case {
        std::string text;
        std::optional<uint64_t> minutes;
    };
    // Only the first line is read and it must be plain digits, at most 19 of them. Empty text, a
    // leading sign or a time after `now` leaves the check unthrottled.
    const Case cases[] = {
        {std::to_string(now - 90 * 60) + "\n", 90},
        {std::to_string(now) + "\r\nanything\n", 0},
        {std::to_string(now - 6 * 3600 + 1) + "\n", 359},
        {std::to_string(now - 6 * 3600) + "\n", std::nullopt},  // six hours: due again
        {std::to_string(now + 1) + "\n", std::nullopt},         // in the future
        {"", std::nullopt},
        {"\n1700000000\n", std::nullopt},  // the first line counts
        {"12a\n", std::nullopt},
        {"+1700000000\n", std::nullopt},
        {std::string(20, '0') + "\n", std::nullopt},  // more than 19 digits
    };
    for (const Case& c : cases) EXPECT_EQ(ThrottleMinutes(c.text, now), c.minutes) << c.text;
}

// Any answer of the server starts a new throttle period; no answer does not.
TEST(JudgeManifestFetch, AnswersStartTheThrottleAndEndTheCheckUnlessComplete) {
    // `result` empty means the fetch completed and the check goes on; `kHttpNetError` and
    // `kHttpStopped` are the cases with no server answer, so they do not start a throttle.
    struct Case {
        int code;
        bool startsThrottle;
        std::optional<Result> result;
    };
    const Case cases[] = {
        {kHttpComplete, true, std::nullopt},           {kHttpNotFound, true, Result::NotFound},
        {kHttpBadStatus, true, Result::NetError},      {kHttpNetError, false, Result::NetError},
        {kHttpTooLong, true, Result::NetError},        {kHttpStopped, false, Result::Stopped},
        {kHttpSinkRefused, true, Result::NetError},
    };
    for (const Case& c : cases) {
        ManifestFetchVerdict verdict = JudgeManifestFetch(c.code);
        EXPECT_EQ(verdict.startsThrottle, c.startsThrottle) << c.code;
        EXPECT_EQ(verdict.result, c.result) << c.code;
    }
}

// The URL is checked first, then the version, then attempts for that version, then the pending
// installer; the first failing check decides.
TEST(DecideOnManifest, UrlVersionAttemptsAndPendingInTurn) {
    using A = ManifestAction;
    const std::string url = kPrefix + "Setup-0.8.0.exe";
    struct Case {
        const char* name;
        Manifest manifest;
        std::optional<InstallAttempts> attempts;
        std::optional<PendingInstall> pending;
        A action;
        // Compared only for `Report` actions; the other actions leave `result` unchecked.
        Result result;  // for Report
        std::wstring detail;
        std::string replaced;
    };
    // The detail names the manifest version whenever the URL passed.
    const std::wstring v080 = L"清单版本 0.8.0";
    // URL failures carry an empty detail because the version is not reached. An invalid version
    // counts as not newer. The NUL case expects all 11 wide characters, the 5-character label plus
    // the 6-byte version with its NUL, so nothing is cut short. Three attempts give up, two or
    // another version's count still download. A matching pending installer is re-verified instead
    // of downloaded, an older one is reported as replaced, and a name differing only in case is
    // not reported as replaced.
    const Case cases[] = {
        {"another path", ManifestOf("0.8.0", "https://updates.example/other/Setup-0.8.0.exe"), {}, {}, A::Report,
         Result::BadUrl, L"", ""},
        {"shorter than the prefix", ManifestOf("0.8.0", "https://updates.example/"), {}, {}, A::Report,
         Result::BadUrl, L"", ""},
        {"two dots in the name", ManifestOf("0.8.0", kPrefix + "Setup..exe"), {}, {}, A::Report, Result::BadUrl, L"",
         ""},
        {"a path in the name", ManifestOf("0.8.0", kPrefix + "a/Setup.exe"), {}, {}, A::Report, Result::BadUrl, L"",
         ""},
        {"the running version", ManifestOf("0.7.0", kPrefix + "Setup-0.7.0.exe"), {}, {}, A::Report,
         Result::NotNewer, L"清单版本 0.7.0", ""},
        {"an invalid version", ManifestOf("0.8.x", url), {}, {}, A::Report, Result::NotNewer, L"清单版本 0.8.x", ""},
        {"a NUL cuts nothing short", ManifestOf(std::string("0.8.0\0", 6), url), {}, {}, A::Report,
         Result::NotNewer, std::wstring(L"清单版本 0.8.0\0", 11), ""},
        {"started three times: given up", ManifestOf("0.8.0", url), InstallAttempts{"0.8.0", 3},
         Pending("0.8.0", "Setup-0.8.0.exe"), A::Report, Result::GaveUp, v080, ""},
        {"started twice", ManifestOf("0.8.0", url), InstallAttempts{"0.8.0", 2}, {}, A::Download, Result::BadUrl,
         v080, ""},
        {"another version's attempts", ManifestOf("0.8.0", url), InstallAttempts{"0.7.9", 1000}, {}, A::Download,
         Result::BadUrl, v080, ""},
        {"the same installer pending", ManifestOf("0.8.0", url), {}, Pending("0.8.0", "Setup-0.8.0.exe"),
         A::VerifyPending, Result::BadUrl, v080, ""},
        {"pending with another digest", ManifestOf("0.8.0", url), {}, Pending("0.8.0", "Setup-0.8.0.exe", kSha + "b"),
         A::Download, Result::BadUrl, v080, ""},
        {"pending with another size", ManifestOf("0.8.0", url), {}, Pending("0.8.0", "Setup-0.8.0.exe", kSha, 999),
         A::Download, Result::BadUrl, v080, ""},
        {"an older installer is replaced", ManifestOf("0.8.0", url), {}, Pending("0.7.9", "Setup-0.7.9.exe"),
         A::Download, Result::BadUrl, v080, "Setup-0.7.9.exe"},
        {"a name differing in case is the same file", ManifestOf("0.8.0", url), {},
         Pending("0.8.0", "SETUP-0.8.0.EXE"), A::Download, Result::BadUrl, v080, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManifestDecision decision = DecideOnManifest(c.manifest, kPrefix, L"0.7.0", c.attempts, c.pending);
        EXPECT_EQ(decision.action, c.action);
        if (c.action == A::Report) {
            EXPECT_EQ(decision.result, c.result);
        } else {
            // Every non-`Report` action carries the installer name taken from the URL after the
            // prefix.
            EXPECT_EQ(decision.fileName, "Setup-0.8.0.exe");
        }
        EXPECT_EQ(decision.detail, c.detail);
        EXPECT_EQ(decision.replacedInstaller, c.replaced);
    }
}

// Stopped is judged first, then an oversize transfer, then status and write errors, then a short
// size, then the digest. So a complete transfer with a failed write is a network error before any
// size or digest check, and an empty digest counts as a hash mismatch.
TEST(JudgeDownload, StopSizeTransferAndDigestInThatOrder) {
    const Manifest manifest = ManifestOf("0.8.0", kPrefix + "Setup-0.8.0.exe");
    const std::wstring size = L"，下载的文件大小对不上", hash = L"，下载的文件 SHA-256 对不上";
    struct Case {
        const char* name;
        int code;
        bool writeOk;
        uint64_t bytes;
        std::string digest;
        Result result;
        std::wstring suffix;
    };
    const Case cases[] = {
        {"stopped", kHttpStopped, false, 10, "", Result::Stopped, L""},
        {"one byte over", kHttpTooLong, true, 1001, "", Result::BadSize, size},
        {"bad status", kHttpBadStatus, true, 0, "", Result::NetError, L""},
        {"write failed", kHttpSinkRefused, false, 500, "", Result::NetError, L""},
        {"complete but a write failed", kHttpComplete, false, 1000, kSha, Result::NetError, L""},
        {"one byte short", kHttpComplete, true, 999, kSha, Result::BadSize, size},
        {"hashing failed", kHttpComplete, true, 1000, "", Result::BadHash, hash},
        {"another digest", kHttpComplete, true, 1000, std::string(64, 'b'), Result::BadHash, hash},
        {"whole and matching", kHttpComplete, true, 1000, kSha, Result::Downloaded, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadVerdict verdict = JudgeDownload(c.code, c.writeOk, c.bytes, c.digest, manifest);
        EXPECT_EQ(verdict.result, c.result);
        EXPECT_EQ(verdict.detailSuffix, c.suffix);
    }
}

// The pending version must be newer than 0.7.0. Attempts count only when they belong to the
// pending version, so another version's count reads as 0. Reaching `kMaxInstallAttempts` gives up,
// and `previousAttempts` reports the count that applied.
TEST(DecideHandOver, NewerPendingInstallersAreStartedUpToTheLimit) {
    using A = HandOverAction;
    struct Case {
        const char* name;
        std::optional<PendingInstall> pending;
        std::optional<InstallAttempts> attempts;
        A action;
        uint64_t previous;
    };
    const Case cases[] = {
        {"nothing pending", {}, InstallAttempts{"0.8.0", 1}, A::NothingPending, 0},
        {"not newer", Pending("0.7.0", "Setup-0.7.0.exe"), {}, A::NotNewer, 0},
        {"first start", Pending("0.8.0", "Setup-0.8.0.exe"), {}, A::VerifyAndStart, 0},
        {"third start", Pending("0.8.0", "Setup-0.8.0.exe"), InstallAttempts{"0.8.0", 2}, A::VerifyAndStart, 2},
        {"given up", Pending("0.8.0", "Setup-0.8.0.exe"), InstallAttempts{"0.8.0", kMaxInstallAttempts}, A::GaveUp,
         kMaxInstallAttempts},
        {"another version's count", Pending("0.8.1", "Setup-0.8.1.exe"), InstallAttempts{"0.8.0", 3},
         A::VerifyAndStart, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandOverDecision decision = DecideHandOver(c.pending, L"0.7.0", c.attempts);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.previousAttempts, c.previous);
    }
}

}  // namespace
