#include "edit/engine/export_xmp.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "photo/xmp_scanner.h"

namespace {

// The walk keeps every tag; an extended packet of megabytes of tiny tags would
// cost far more memory than its bytes, so such a text is not cleaned.
constexpr size_t kMaxTags = 200000;

XmpMarkup WalkBounded(std::string_view xmp) {
    if (static_cast<size_t>(std::count(xmp.begin(), xmp.end(), '<')) > kMaxTags) return {};
    return WalkXmpMarkup(xmp);
}

bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The prefix is not trusted: a file may bind any prefix to the EXIF namespace,
// even through character references, so every GPS name goes.
bool IsLocationName(std::string_view name) { return LocalName(name).starts_with("GPS"); }

bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

struct Drops {
    bool location = true;
    bool extendedNote = false;
    bool operator()(std::string_view name) const {
        return (location && IsLocationName(name)) || (extendedNote && LocalName(name) == "HasExtendedXMP");
    }
};

bool NamesLocation(const XmpMarkup& m) {
    for (const XmpTag& tag : m.tags) {
        if (tag.kind == XmpTag::Kind::End) continue;
        if (IsLocationName(tag.name)) return true;
        for (const XmpAttribute& a : tag.attributes)
            if (!IsNamespaceDeclaration(a.name) && IsLocationName(a.name)) return true;
    }
    return false;
}

uint32_t BigEndian32(std::string_view bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[i]);
    return v;
}

}  // namespace

bool XmpHoldsLocation(std::string_view xmp) {
    const XmpMarkup m = WalkBounded(xmp);
    return !m.ok || NamesLocation(m) || xmp.find("exif:GPS") != std::string_view::npos;
}

std::optional<std::string> XmpWithoutLocation(std::string_view xmp, bool dropExtendedNote) {
    const XmpMarkup m = WalkBounded(xmp);
    if (!m.ok) return std::nullopt;
    const Drops drops{true, dropExtendedNote};
    std::vector<std::pair<size_t, size_t>> cuts;  // [from, to), in text order
    size_t inside = 0;                             // end of the element cut last
    for (const XmpTag& tag : m.tags) {
        if (tag.start < inside || tag.kind == XmpTag::Kind::End) continue;
        if (drops(tag.name)) {
            // The whole element, its nested structure and text with it.
            const size_t end = tag.kind == XmpTag::Kind::Empty ? tag.end + 1
                                                               : m.tags[static_cast<size_t>(tag.match)].end + 1;
            cuts.emplace_back(tag.start, end);
            inside = end;
            continue;
        }
        for (const XmpAttribute& a : tag.attributes) {
            if (IsNamespaceDeclaration(a.name) || !drops(a.name)) continue;
            size_t from = a.start;
            while (from > tag.start && IsWs(xmp[from - 1])) --from;
            cuts.emplace_back(from, a.valueStart + a.value.size() + 1);  // through the closing mark
        }
    }
    std::string out;
    out.reserve(xmp.size());
    size_t at = 0;
    for (const auto& [from, to] : cuts) {
        out.append(xmp.substr(at, from - at));
        at = to;
    }
    out.append(xmp.substr(at));
    if (XmpHoldsLocation(out)) return std::nullopt;
    return out;
}

bool ExtendedXmpHoldsLocation(const std::vector<std::string_view>& payloads) {
    constexpr size_t kGuid = 32, kHeader = kGuid + 8;
    struct Packet {
        uint32_t length = 0;
        std::vector<std::pair<uint32_t, std::string_view>> chunks;
    };
    std::map<std::string_view, Packet> packets;
    for (std::string_view p : payloads) {
        if (p.size() < kHeader) return true;
        auto [it, fresh] = packets.try_emplace(p.substr(0, kGuid));
        const uint32_t length = BigEndian32(p.substr(kGuid, 4));
        if (!fresh && it->second.length != length) return true;
        it->second.length = length;
        it->second.chunks.emplace_back(BigEndian32(p.substr(kGuid + 4, 4)), p.substr(kHeader));
    }
    for (auto& [guid, packet] : packets) {
        // Chunks must tile the packet exactly: an overlapped byte would ship unchecked.
        std::sort(packet.chunks.begin(), packet.chunks.end());
        std::string text;
        for (const auto& [offset, data] : packet.chunks) {
            if (offset != text.size()) return true;
            text.append(data);
        }
        if (text.size() != packet.length || XmpHoldsLocation(text)) return true;
    }
    return false;
}
