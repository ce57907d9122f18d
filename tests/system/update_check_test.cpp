#include "system/update_check.h"

#include <gtest/gtest.h>

#include <string>

#include "update_build_settings.h"

namespace {

// Only the configured HTTPS host in production; only plain HTTP to 127.0.0.1,
// reached through the production prefix, in test mode.
TEST(ResolveUpdateUrl, AcceptsOnlyTheUpdateServerOrTheLocalTestServer) {
    // `kUpdateHost` comes from the build settings, so the cases stay valid whatever host is
    // configured.
    const std::string host = kUpdateHost;
    struct Case {
        const wchar_t* testBase;
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {L"", UpdateManifestUrl(), true},
        {L"", "https://" + host + ":8443/quillmere/download/a.exe", true},
        {L"", "http://" + host + "/quillmere/update/quillmere.json", false},
        {L"", "https://evil.example/quillmere/update/quillmere.json", false},
        {L"", "https://" + host + ".evil.example/x", false},
        {L"", "not a url", false},
        {L"http://127.0.0.1:8080/", UpdateManifestUrl(), true},
        {L"http://127.0.0.1:8080/", "https://evil.example/quillmere/update/quillmere.json", false},
        {L"https://127.0.0.1:8080/", UpdateManifestUrl(), false},
        {L"http://localhost:8080/", UpdateManifestUrl(), false},
        {L"http://127.0.0.2:8080/", UpdateManifestUrl(), false},
    };
    for (const Case& c : cases) {
        // A fresh context per case, so no `testBase` leaks between cases.
        Ctx ctx;
        ctx.testBase = c.testBase;
        UrlParts parts;
        EXPECT_EQ(ResolveUpdateUrl(ctx, c.url, parts), c.ok) << c.url << " base " << (*c.testBase ? "test" : "none");
    }
    Ctx ctx;
    ctx.testBase = L"http://127.0.0.1:8080/";
    UrlParts parts;
    // A download URL under the production prefix maps to the local server: plain HTTP, the base's
    // host and port, and the production path kept unchanged.
    ASSERT_TRUE(ResolveUpdateUrl(ctx, UpdateDownloadPrefix() + "a.exe", parts));
    EXPECT_FALSE(parts.secure);
    EXPECT_EQ(parts.host, L"127.0.0.1");
    EXPECT_EQ(parts.port, 8080);
    EXPECT_EQ(parts.path, L"/quillmere/download/a.exe");
}

// Each checked result maps to a fixed lower-case word with no spaces.
TEST(ResultWord, NamesEveryResult) {
    EXPECT_STREQ(ResultWord(Result::Throttled), "throttled");
    EXPECT_STREQ(ResultWord(Result::BadSignature), "badsignature");
    EXPECT_STREQ(ResultWord(Result::Downloaded), "downloaded");
    EXPECT_STREQ(ResultWord(Result::Stopped), "stopped");
}

}  // namespace
