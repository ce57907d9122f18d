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

// Blanks as a pattern search counts them ("\s"): vertical tab and form feed too.
bool IsBlank(char c) { return IsWs(c) || c == '\v' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// The namespace drones of that maker write their flight data under; the
// position of what its rangefinder aimed at (LRFTarget*) has names that say
// so only there.
constexpr std::string_view kDroneNamespace = "http://www.dji.com/drone-dji/1.0/";
constexpr std::string_view kDronePrefix = "drone-dji";

// An attribute value with its character references and the five predefined
// entities resolved; a reference that does not parse stays as it is.
std::string Unescaped(std::string_view value) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out.push_back(value[i]);
            continue;
        }
        const std::string_view rest = value.substr(i + 1);
        bool done = false;
        for (const auto& [name, c] : kEntities) {
            if (!rest.starts_with(name)) continue;
            out.push_back(c);
            i += name.size();
            done = true;
            break;
        }
        const size_t semicolon = rest.find(';');
        if (!done && rest.starts_with('#') && semicolon != std::string_view::npos && semicolon < 12) {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            uint32_t code = 0;
            bool digits = semicolon > (hex ? 2u : 1u);
            for (size_t k = hex ? 2 : 1; k < semicolon && digits; ++k) {
                const char d = Lower(rest[k]);
                const bool dec = d >= '0' && d <= '9';
                const bool hexLetter = hex && d >= 'a' && d <= 'f';
                digits = (dec || hexLetter) && code <= 0x10FFFF;
                if (digits) code = code * (hex ? 16 : 10) + uint32_t(dec ? d - '0' : d - 'a' + 10);
            }
            // Only ASCII matters for the namespace compared against.
            if (digits && code > 0 && code < 0x80) {
                out.push_back(char(code));
                i += semicolon + 1;
                done = true;
            }
        }
        if (!done) out.push_back('&');
    }
    return out;
}

bool IsDroneNamespace(std::string_view value) {
    std::string uri = Unescaped(value);
    const auto notWs = [](char c) { return !IsWs(c); };
    uri.erase(uri.begin(), std::find_if(uri.begin(), uri.end(), notWs));
    uri.erase(std::find_if(uri.rbegin(), uri.rend(), notWs).base(), uri.end());
    if (!uri.empty() && uri.back() != '/') uri.push_back('/');
    return EqualsNoCase(uri, kDroneNamespace);
}

// Which prefixes stand for the drone namespace at each tag, followed through
// the tags in text order: a start tag's declarations hold until its end tag.
// The prefix is not trusted alone (a file may bind any prefix), but the
// maker's own prefix counts even where it was never declared.
class DroneScopes {
public:
    // Every tag in text order; between Enter and Leave, IsDrone answers for the tag's names.
    void Enter(const XmpTag& tag) {
        std::vector<std::string_view>& pushed = pushed_.emplace_back();
        for (const XmpAttribute& a : tag.attributes) {
            if (!IsNamespaceDeclaration(a.name)) continue;
            const std::string_view prefix = a.name == "xmlns" ? std::string_view() : a.name.substr(6);
            bound_[prefix].push_back(IsDroneNamespace(a.value));
            pushed.push_back(prefix);
        }
    }
    void Leave() {
        if (pushed_.empty()) return;
        for (std::string_view prefix : pushed_.back()) {
            auto it = bound_.find(prefix);
            if (it == bound_.end()) continue;
            it->second.pop_back();
            if (it->second.empty()) bound_.erase(it);
        }
        pushed_.pop_back();
    }
    // An attribute without a prefix is in no namespace; an element without one in the default namespace.
    bool IsDrone(std::string_view name, bool element) const {
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos && !element) return false;
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
        if (EqualsNoCase(prefix, kDronePrefix)) return true;
        const auto it = bound_.find(prefix);
        return it != bound_.end() && it->second.back();
    }

private:
    std::map<std::string_view, std::vector<bool>> bound_;  // prefix ("" the default) to its bindings, innermost last
    std::vector<std::vector<std::string_view>> pushed_;    // the prefixes each open tag declared
};

// A local name that holds a position whatever namespace it is in. The prefix
// is not trusted (a file may bind any prefix to the EXIF namespace, even
// through character references) and makers spell the names as they like: the
// EXIF names and a drone's GpsLatitude all begin with "gps"; a drone's own
// Latitude and Longitude (also misspelt Longtitude), its altitudes, DarwinCore's
// decimalLatitude and verbatimCoordinates and a depth photo's EarthPose struct
// of the device's position all print as the photo's position in common readers.
bool IsPositionLocalName(std::string_view local) {
    if (StartsWithNoCase(local, "gps") || EqualsNoCase(local, "EarthPose")) return true;
    std::string lower(local);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    for (std::string_view part : {"latitude", "longitude", "longtitude", "altitude", "verbatimcoordinates"})
        if (lower.find(part) != std::string::npos) return true;
    return false;
}

// In the drone namespace the rangefinder's target position goes too
// (LRFTargetLat, LRFTargetLon, LRFTargetAbsAlt...).
bool IsLocationName(std::string_view name, bool drone) {
    const std::string_view local = LocalName(name);
    return IsPositionLocalName(local) || (drone && StartsWithNoCase(local, "LRFTarget"));
}

// Name bytes as a lenient reader takes them: XML's, with the colon.
bool IsLenientNameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-' ||
           b == '.' || b == ':' || b >= 0x80;
}

// A reader that does not follow the markup (a pattern search over the bytes)
// knows neither comments, CDATA sections nor processing instructions, nor
// where a tag ends: it takes a name after '<' (or "</", "<?", "<!") for a tag,
// a name followed by '=' and a quotation mark for an attribute, and a name
// right before '>' or "/>" for the end of a tag, wherever they stand. True
// when it would find a position that way; namespace declarations are no
// properties. Real tags and attributes are found too, so this answers for the
// whole text.
bool LenientReaderFindsPosition(std::string_view text) {
    const auto skipBlanksBack = [&](size_t j) {
        while (j > 0 && IsBlank(text[j - 1])) --j;
        return j;
    };
    const auto skipBlanks = [&](size_t j) {
        while (j < text.size() && IsBlank(text[j])) ++j;
        return j;
    };
    for (size_t i = 0; i < text.size();) {
        if (!IsLenientNameByte(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsLenientNameByte(text[i])) ++i;
        const std::string_view name = text.substr(start, i - start);
        size_t before = skipBlanksBack(start);
        if (before > 0 && (text[before - 1] == '/' || text[before - 1] == '?' || text[before - 1] == '!'))
            before = skipBlanksBack(before - 1);
        const bool opensTag = before > 0 && text[before - 1] == '<';
        const bool endsTag = i < text.size() && (text[i] == '>' || text.substr(i).starts_with("/>"));
        const size_t eq = skipBlanks(i);
        const size_t quote = eq < text.size() && text[eq] == '=' ? skipBlanks(eq + 1) : text.size();
        const bool assigns =
            quote < text.size() && (text[quote] == '"' || text[quote] == '\'') && !IsNamespaceDeclaration(name);
        if (!opensTag && !endsTag && !assigns) continue;
        // Such a reader's names begin with a letter: leading digits, dots and hyphens are no part of them.
        std::string_view local = LocalName(name);
        while (!local.empty() && (local[0] == '-' || local[0] == '.' || (local[0] >= '0' && local[0] <= '9')))
            local.remove_prefix(1);
        if (IsPositionLocalName(local)) return true;
    }
    return false;
}

struct Drops {
    bool location = true;
    bool extendedNote = false;
    bool operator()(std::string_view name, bool drone) const {
        return (location && IsLocationName(name, drone)) || (extendedNote && LocalName(name) == "HasExtendedXMP");
    }
};

// Calls visit(index, scopes) for every start and empty tag in text order, with
// the namespaces in scope at that tag; stops when visit returns false.
template <typename Visit>
void VisitTags(const XmpMarkup& m, Visit visit) {
    DroneScopes scopes;
    for (size_t i = 0; i < m.tags.size(); ++i) {
        const XmpTag& tag = m.tags[i];
        if (tag.kind == XmpTag::Kind::End) {
            scopes.Leave();
            continue;
        }
        scopes.Enter(tag);
        if (!visit(i, scopes)) return;
        if (tag.kind == XmpTag::Kind::Empty) scopes.Leave();
    }
}

bool NamesLocation(const XmpMarkup& m) {
    bool found = false;
    VisitTags(m, [&](size_t i, const DroneScopes& scopes) {
        const XmpTag& tag = m.tags[i];
        found = IsLocationName(tag.name, scopes.IsDrone(tag.name, true));
        for (const XmpAttribute& a : tag.attributes)
            found = found || (!IsNamespaceDeclaration(a.name) && IsLocationName(a.name, scopes.IsDrone(a.name, false)));
        return !found;
    });
    return found;
}

uint32_t BigEndian32(std::string_view bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[i]);
    return v;
}

}  // namespace

bool XmpHoldsLocation(std::string_view xmp) {
    const XmpMarkup m = WalkBounded(xmp);
    return !m.ok || NamesLocation(m) || LenientReaderFindsPosition(xmp);
}

std::optional<std::string> XmpWithoutLocation(std::string_view xmp, bool dropExtendedNote) {
    const XmpMarkup m = WalkBounded(xmp);
    if (!m.ok) return std::nullopt;
    const Drops drops{true, dropExtendedNote};
    std::vector<std::pair<size_t, size_t>> cuts;  // [from, to), in text order
    size_t inside = 0;                             // end of the element cut last
    VisitTags(m, [&](size_t i, const DroneScopes& scopes) {
        const XmpTag& tag = m.tags[i];
        if (tag.start < inside) return true;
        if (drops(tag.name, scopes.IsDrone(tag.name, true))) {
            // The whole element, its nested structure and text with it.
            const size_t end = tag.kind == XmpTag::Kind::Empty ? tag.end + 1
                                                               : m.tags[static_cast<size_t>(tag.match)].end + 1;
            cuts.emplace_back(tag.start, end);
            inside = end;
            return true;
        }
        for (const XmpAttribute& a : tag.attributes) {
            if (IsNamespaceDeclaration(a.name) || !drops(a.name, scopes.IsDrone(a.name, false))) continue;
            size_t from = a.start;
            while (from > tag.start && IsWs(xmp[from - 1])) --from;
            cuts.emplace_back(from, a.valueStart + a.value.size() + 1);  // through the closing mark
        }
        return true;
    });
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
