#include "photo/xmp_scanner.h"

#include <algorithm>

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kDescription = "<rdf:Description";

bool IsWs(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// One "xmlns:prefix = 'value'" read at an occurrence of "xmlns:". Views into
// the text.
struct Declaration {
    std::string_view prefix;
    std::string_view value;
};

// False when the occurrence has no '=', no opening quotation mark or no
// closing one after it; the scans of declarations stop there.
bool ReadDeclaration(std::string_view text, size_t occurrence, Declaration& out) {
    const size_t nameStart = occurrence + 6;
    const size_t eq = text.find('=', occurrence);
    if (eq == npos || eq < nameStart) return false;
    size_t nameEnd = eq;
    while (nameEnd > nameStart && IsWs(text[nameEnd - 1])) --nameEnd;
    const size_t open = text.find_first_of("'\"", eq + 1);
    if (open == npos) return false;
    const size_t close = text.find(text[open], open + 1);
    if (close == npos) return false;
    out.prefix = text.substr(nameStart, nameEnd - nameStart);
    out.value = text.substr(open + 1, close - open - 1);
    return true;
}

size_t SkipWs(std::string_view text, size_t i) {
    while (i < text.size() && IsWs(text[i])) ++i;
    return i;
}

bool InText(std::string_view text, int64_t pos) {
    return pos >= 0 && static_cast<uint64_t>(pos) < text.size();
}

}  // namespace

int64_t PantryLimit(std::string_view text) {
    if (text.size() > 12) {
        const size_t p = text.find("<xmpMM:Pantry");
        if (p != npos) return static_cast<int64_t>(p);
    }
    return static_cast<int64_t>(text.size());
}

std::vector<std::string> XmpPrefixes(std::string_view text) {
    std::vector<std::string> prefixes;
    for (size_t occ = text.find("xmlns:"); occ != npos; occ = text.find("xmlns:", occ + 6)) {
        Declaration d;
        if (!ReadDeclaration(text, occ, d)) break;
        // An empty prefix is malformed XML and could only produce more of it.
        if (d.value == kXmpBasicNamespace && !d.prefix.empty() && !Contains(prefixes, d.prefix)) {
            prefixes.emplace_back(d.prefix);
        }
    }
    return prefixes;
}

std::vector<std::string> XmpSearchPrefixes(std::string_view text) {
    std::vector<std::string> prefixes = XmpPrefixes(text);
    if (!Contains(prefixes, "xmp")) prefixes.emplace_back("xmp");
    return prefixes;
}

namespace {

// Reads the qualifying occurrence of `qualified` at pos. False when its form
// is one the rules cannot handle with certainty.
bool ReadOccurrence(std::string_view text, size_t pos, const std::string& qualified,
                    XmpProperty& p) {
    const size_t after = pos + qualified.size();
    if (pos > 0 && text[pos - 1] == '<') {
        const size_t gt = text.find('>', after);
        if (gt == npos || text[gt - 1] == '/') return false;  // also an empty element
        const std::string endTag = "</" + qualified + ">";
        const size_t end = text.find(endTag, gt);
        if (end == npos) return false;
        const std::string_view value = text.substr(gt + 1, end - gt - 1);
        if (value.find('<') != npos) return false;  // nested markup, comment, CDATA
        p.start = static_cast<int64_t>(pos - 1);
        p.length = static_cast<int64_t>(end + endTag.size() - (pos - 1));
        p.isAttribute = false;
        p.value = std::string(value);
        return true;
    }
    size_t i = SkipWs(text, after);
    if (i >= text.size() || text[i] != '=') return false;
    i = SkipWs(text, i + 1);
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    const size_t close = text.find(text[i], i + 1);
    if (close == npos) return false;
    p.start = static_cast<int64_t>(pos);
    p.length = static_cast<int64_t>(close + 1 - pos);
    p.isAttribute = true;
    p.value = std::string(text.substr(i + 1, close - i - 1));
    return true;
}

}  // namespace

XmpProperty FindXmpProperty(std::string_view text, const std::vector<std::string>& prefixes,
                            std::string_view name, bool& unsupported) {
    unsupported = false;
    const size_t limit = static_cast<size_t>(PantryLimit(text));
    for (const std::string& prefix : prefixes) {
        if (prefix.empty()) continue;
        const std::string qualified = prefix + ":" + std::string(name);
        for (size_t pos = text.find(qualified); pos != npos && pos < limit;
             pos = text.find(qualified, pos + 1)) {
            const size_t after = pos + qualified.size();
            const char before = pos == 0 ? ' ' : text[pos - 1];
            const char next = after >= text.size() ? ' ' : text[after];
            if (!(IsWs(before) || before == '<')) continue;  // also a closing tag
            if (IsAsciiAlnum(next) || next == '_' || next == ':') continue;
            // The first qualifying occurrence decides; nothing later is tried.
            XmpProperty p;
            p.prefix = prefix;
            if (ReadOccurrence(text, pos, qualified, p)) return p;
            unsupported = true;
            return XmpProperty{};
        }
    }
    return XmpProperty{};
}

int64_t TagEnd(std::string_view text, int64_t pos) {
    if (!InText(text, pos)) return -1;
    char quote = 0;
    for (size_t i = static_cast<size_t>(pos) + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

bool IsTagAt(std::string_view text, int64_t pos, std::string_view name) {
    if (!InText(text, pos) || text[static_cast<size_t>(pos)] != '<') return false;
    const size_t nameAt = static_cast<size_t>(pos) + 1;
    if (text.substr(nameAt, name.size()) != name) return false;
    const size_t after = nameAt + name.size();
    if (after >= text.size()) return false;
    const char c = text[after];
    return IsWs(c) || c == '>' || c == '/';
}

bool TagHasAttribute(std::string_view text, int64_t pos, std::string_view attribute) {
    const int64_t e = TagEnd(text, pos);
    if (e < 0) return true;
    const size_t end = static_cast<size_t>(e);
    if (attribute.empty()) return false;
    for (size_t i = text.find(attribute, static_cast<size_t>(pos)); i != npos && i < end;
         i = text.find(attribute, i + 1)) {
        if (i == 0 || !IsWs(text[i - 1])) continue;
        size_t j = i + attribute.size();
        while (j < end && IsWs(text[j])) ++j;
        if (j < end && text[j] == '=') return true;
    }
    return false;
}

bool IsTopLevelDescription(std::string_view text, int64_t pos) {
    if (!InText(text, pos)) return false;
    const size_t target = static_cast<size_t>(pos);
    // The nearest preceding rdf:RDF start tag.
    size_t rdf = target == 0 ? npos : text.rfind("<rdf:RDF", target - 1);
    while (rdf != npos && !IsTagAt(text, static_cast<int64_t>(rdf), "rdf:RDF")) {
        rdf = rdf == 0 ? npos : text.rfind("<rdf:RDF", rdf - 1);
    }
    if (rdf == npos) return false;
    const int64_t e = TagEnd(text, static_cast<int64_t>(rdf));
    if (e < 0 || text[static_cast<size_t>(e) - 1] == '/') return false;

    // Walk the tags between, counting open elements. Each step moves forward.
    int64_t depth = 0;
    size_t cur = static_cast<size_t>(e) + 1;
    for (;;) {
        const size_t p = text.find('<', cur);
        if (p == npos || p > target) return false;
        if (p == target) return depth == 0;
        const std::string_view rest = text.substr(p);
        if (rest.starts_with("<!--")) {
            const size_t q = text.find("-->", p + 4);
            if (q == npos) return false;
            cur = q + 3;
            continue;
        }
        if (rest.starts_with("<?")) {
            const size_t q = text.find("?>", p + 2);
            if (q == npos) return false;
            cur = q + 2;
            continue;
        }
        if (rest.starts_with("<!")) return false;  // CDATA, DOCTYPE: not handled
        const int64_t t = TagEnd(text, static_cast<int64_t>(p));
        if (t < 0) return false;
        const size_t tagEnd = static_cast<size_t>(t);
        if (p + 1 < text.size() && text[p + 1] == '/') {
            --depth;
        } else if (text[tagEnd - 1] != '/') {
            ++depth;
        }
        if (depth < 0) return false;
        cur = tagEnd + 1;
    }
}

int64_t FirstTopLevelDescription(std::string_view text) {
    if (text.size() <= 15) return -1;
    const size_t limit = static_cast<size_t>(PantryLimit(text));
    for (size_t d = text.find(kDescription); d != npos && d < limit;
         d = text.find(kDescription, d + 1)) {
        const size_t after = d + kDescription.size();
        if (after >= text.size()) break;
        const char c = text[after];
        if (!(IsWs(c) || c == '>' || c == '/')) continue;
        if (IsTopLevelDescription(text, static_cast<int64_t>(d))) return static_cast<int64_t>(d);
    }
    return -1;
}

bool FindXmpInsertPoint(std::string_view text, const std::vector<std::string>& prefixes,
                        int64_t& position, std::string& prefix, bool& declareNamespace) {
    const size_t limit = static_cast<size_t>(PantryLimit(text));
    // A tag that binds the namespace: the Description itself, or an enclosing
    // rdf:RDF / x:xmpmeta whose first top-level Description does not rebind it.
    for (size_t occ = text.find("xmlns:"); occ != npos && occ < limit;
         occ = text.find("xmlns:", occ + 6)) {
        Declaration d;
        if (!ReadDeclaration(text, occ, d)) break;
        if (d.value != kXmpBasicNamespace || d.prefix.empty() || !Contains(prefixes, d.prefix)) {
            continue;
        }
        const size_t v = text.rfind('<', occ);
        if (v == npos) continue;
        const int64_t vi = static_cast<int64_t>(v);
        const int64_t te = TagEnd(text, vi);
        if (te < 0 || static_cast<size_t>(te) < occ) continue;  // not inside the tag at v
        if (IsTagAt(text, vi, "rdf:Description") && IsTopLevelDescription(text, vi)) {
            position = vi;
            prefix = std::string(d.prefix);
            declareNamespace = false;
            return true;
        }
        if (IsTagAt(text, vi, "rdf:RDF") || IsTagAt(text, vi, "x:xmpmeta") ||
            IsTagAt(text, vi, "x:xapmeta")) {
            const int64_t first = FirstTopLevelDescription(text);
            if (first >= vi &&
                !TagHasAttribute(text, first, "xmlns:" + std::string(d.prefix))) {
                position = first;
                prefix = std::string(d.prefix);
                declareNamespace = false;
                return true;
            }
        }
    }

    // Fallback: declare "xmp" on the first top-level Description, unless
    // "xmp" is already bound (to something else) there or around it.
    const int64_t first = FirstTopLevelDescription(text);
    if (first < 0) return false;
    if (TagHasAttribute(text, first, "xmlns:xmp")) return false;
    for (std::string_view enclosing : {"<rdf:RDF", "<x:xmpmeta", "<x:xapmeta"}) {
        if (first == 0) break;
        const size_t r = text.rfind(enclosing, static_cast<size_t>(first) - 1);
        if (r != npos && TagHasAttribute(text, static_cast<int64_t>(r), "xmlns:xmp")) return false;
    }
    position = first;
    prefix = "xmp";
    declareNamespace = true;
    return true;
}

bool UpdateXmpText(std::string& text, std::string_view name, std::string_view value) {
    const std::vector<std::string> prefixes = XmpSearchPrefixes(text);
    bool unsupported = false;
    const XmpProperty p = FindXmpProperty(text, prefixes, name, unsupported);
    if (unsupported) return false;
    const std::string qualified = (p.start >= 0 ? p.prefix : std::string()) + ":" + std::string(name);

    if (p.start >= 0) {
        const size_t start = static_cast<size_t>(p.start);
        const size_t length = static_cast<size_t>(p.length);
        if (!value.empty()) {
            std::string replacement;
            if (p.isAttribute) {
                replacement = qualified + "=\"" + std::string(value) + "\"";
            } else {
                replacement = "<" + qualified + ">" + std::string(value) + "</" + qualified + ">";
            }
            text.replace(start, length, replacement);
            return true;
        }
        size_t from = start;
        if (p.isAttribute) {
            // Take the attribute's separating blanks on its own line along.
            while (from > 0 && IsWs(text[from - 1]) && text[from - 1] != '\n') --from;
        }
        text.erase(from, start + length - from);
        return true;
    }
    if (value.empty()) return true;

    int64_t position = -1;
    std::string prefix;
    bool declare = false;
    if (!FindXmpInsertPoint(text, prefixes, position, prefix, declare)) return false;
    std::string insertion;
    if (declare) insertion += "\n    xmlns:xmp=\"" + std::string(kXmpBasicNamespace) + "\"";
    insertion += "\n    " + prefix + ":" + std::string(name) + "=\"" + std::string(value) + "\"";
    text.insert(static_cast<size_t>(position) + kDescription.size(), insertion);
    return true;
}
