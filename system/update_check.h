// One update check: throttled manifest fetch over WinHTTP, the signature check,
// and the download of a newer installer into the update folder, hashed while it
// streams and recorded as pending only when size and SHA-256 match. What each
// answer means is decided in update_decision.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "system/update_decision.h"
#include "system/update_files.h"

// The word written to last.txt and result.txt.
const char* ResultWord(Result result);

struct UrlParts {
    bool secure = false;
    std::wstring host;
    std::wstring path;
    uint16_t port = 0;
};

// "https://<host>/quillmere/update/quillmere.json" and friends, from the build setting.
std::string UpdateManifestUrl();
std::string UpdateDownloadPrefix();
std::string UpdateServerPrefix();

// Production: HTTPS to the update host only. Test mode (ctx.testBase set): the
// production server prefix is swapped for the test base, which must be plain
// HTTP to 127.0.0.1.
bool ResolveUpdateUrl(const Ctx& ctx, std::string_view url, UrlParts& parts);

using ChunkSink = std::function<bool(const unsigned char* data, uint32_t count)>;

int HttpGet(const Ctx& ctx, std::string_view url, uint64_t limit, const ChunkSink& sink);

Result CheckOnce(const Ctx& ctx, std::wstring& detail, bool force);
