/*
 * Reads and edits XMP packet text as raw bytes with a small tag walker instead of a full XML
 * parser. WalkXmpMarkup turns the text into a flat list of tags in text order, each tied to its
 * parent and its matching end tag, skips comments, CDATA and processing instructions, and marks
 * where the first xmpMM:Pantry tag begins; the searches stop there. Each public function walks the
 * text afresh, so no state is shared between calls. UpdateXmpText finds a property under the
 * prefixes bound to kXmpBasicNamespace plus "xmp", builds byte edits for its occurrences or one
 * insertion into the first top-level rdf:Description, applies them back to front, and keeps the
 * result only if it still walks.
 */
#include "photo/xmp_scanner.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kDescriptionName = "rdf:Description";
constexpr std::string_view kDeclaration = "xmlns:";

bool IsWs(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// XML name characters, with every byte of a multi-byte UTF-8 sequence counted
// as a letter; ':' is left to the qualified-name rule.
bool IsNameStartByte(char c) {
    // Bytes of 0x80 and above all pass, so a non-ASCII name is accepted without decoding its
    // UTF-8.
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b >= 0x80;
}

bool IsNameByte(char c) {
    return IsNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The end of a qualified name (a name, or prefix ':' local name) at i; i when
// there is none there.
size_t ReadQName(std::string_view text, size_t i) {
    // Returns from itself when no name starts there, else one past the name's last byte.
    const auto nameEnd = [&](size_t from) {
        if (from >= text.size() || !IsNameStartByte(text[from])) return from;
        while (from < text.size() && IsNameByte(text[from])) ++from;
        return from;
    };
    const size_t end = nameEnd(i);
    // Without a ':' the plain name stands. With one, a local name must follow: "rdf:about" ends
    // past "about", while "rdf:=" ends after "rdf", leaving the ':' for the caller's next check to
    // refuse.
    if (end == i || end >= text.size() || text[end] != ':') return end;
    const size_t local = nameEnd(end + 1);
    return local == end + 1 ? end : local;
}

size_t SkipWs(std::string_view text, size_t i) {
    while (i < text.size() && IsWs(text[i])) ++i;
    return i;
}

// Negative positions, used as "none", and positions at or past the end both count as outside.
bool InText(std::string_view text, int64_t pos) {
    return pos >= 0 && static_cast<uint64_t>(pos) < text.size();
}

// Reads the start, empty-element or end tag whose '<' is at lt into t (t.end
// is its '>'). False when the tag is malformed.
bool ReadTag(std::string_view text, size_t lt, XmpTag& t) {
    t.start = lt;
    size_t p = lt + 1;
    // An end tag is '<' '/' name, with nothing but whitespace before its '>'.
    const bool closing = p < text.size() && text[p] == '/';
    if (closing) ++p;
    const size_t nameEnd = ReadQName(text, p);
    if (nameEnd == p) return false;
    t.name = text.substr(p, nameEnd - p);
    p = nameEnd;
    if (closing) {
        // "</a >" is read; "</a x>" is refused.
        p = SkipWs(text, p);
        if (p >= text.size() || text[p] != '>') return false;
        t.kind = XmpTag::Kind::End;
        t.end = p;
        return true;
    }
    for (;;) {
        const size_t q = SkipWs(text, p);
        if (q >= text.size()) return false;
        if (text[q] == '>' || text[q] == '/') {
            // '/' must be followed directly by '>': "<a / >" is refused.
            if (text[q] == '/' && (q + 1 >= text.size() || text[q + 1] != '>')) return false;
            t.kind = text[q] == '>' ? XmpTag::Kind::Start : XmpTag::Kind::Empty;
            // For an empty element t.end is the '>' after the '/'.
            t.end = text[q] == '>' ? q : q + 1;
            return true;
        }
        // In "<a b=\"1\"c=\"2\">" the attribute c starts right after the closing quote, so q
        // equals p and the tag is refused.
        if (q == p) return false;  // attributes are separated by whitespace
        const size_t attrEnd = ReadQName(text, q);
        if (attrEnd == q) return false;
        XmpAttribute a;
        a.start = q;
        a.name = text.substr(q, attrEnd - q);
        const size_t eq = SkipWs(text, attrEnd);
        if (eq >= text.size() || text[eq] != '=') return false;
        const size_t open = SkipWs(text, eq + 1);
        if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) return false;
        // The value runs to the next quote of the same kind; no entity is interpreted, and a '<'
        // in it is refused, as XML does not allow it there.
        const size_t close = text.find(text[open], open + 1);
        if (close == npos) return false;
        a.valueStart = open + 1;
        a.value = text.substr(open + 1, close - open - 1);
        if (a.value.find('<') != npos) return false;
        t.attributes.push_back(a);
        p = close + 1;
    }
}

bool IsStartOrEmpty(const XmpTag& t) { return t.kind != XmpTag::Kind::End; }

// Tags at the root have parent -1 and never qualify; end tags are excluded too.
bool IsTopLevel(const XmpMarkup& m, size_t index) {
    const int64_t parent = m.tags[index].parent;
    return IsStartOrEmpty(m.tags[index]) && parent >= 0 &&
           m.tags[static_cast<size_t>(parent)].name == "rdf:RDF";
}

// Index of the first top-level rdf:Description before the pantry, or -1.
int64_t FirstTopLevelDescriptionIndex(const XmpMarkup& m) {
    // Tags are stored in text order, so the loop may stop at the first tag that starts at or after
    // the pantry.
    for (size_t i = 0; i < m.tags.size() && m.tags[i].start < m.pantry; ++i) {
        if (m.tags[i].name == kDescriptionName && IsTopLevel(m, i)) return static_cast<int64_t>(i);
    }
    return -1;
}

// One past the index of the last tag inside the element that starts at index.
size_t ElementEndIndex(const XmpMarkup& m, size_t index) {
    const XmpTag& t = m.tags[index];
    // An empty element holds only itself; a start tag runs through its matching end tag, so a
    // start at 5 matched at 9 gives 10.
    return t.kind == XmpTag::Kind::Start ? static_cast<size_t>(t.match) + 1 : index + 1;
}

// Unlike the searches, this looks at declarations anywhere, pantry included; each prefix appears
// once, in order of first declaration.
std::vector<std::string> PrefixesOf(const XmpMarkup& m) {
    std::vector<std::string> prefixes;
    std::set<std::string_view> seen;
    for (const XmpTag& t : m.tags) {
        for (const XmpAttribute& a : t.attributes) {
            if (!a.name.starts_with(kDeclaration) || a.value != kXmpBasicNamespace) continue;
            const std::string_view prefix = a.name.substr(kDeclaration.size());
            if (seen.insert(prefix).second) prefixes.emplace_back(prefix);
        }
    }
    return prefixes;
}

std::vector<std::string> SearchPrefixesOf(const XmpMarkup& m) {
    std::vector<std::string> prefixes = PrefixesOf(m);
    // "xmp" is appended last, so a prefix declared in the text outranks it when both name the
    // property.
    if (std::find(prefixes.begin(), prefixes.end(), "xmp") == prefixes.end()) {
        prefixes.emplace_back("xmp");
    }
    return prefixes;
}

// Where one occurrence stands: a tag, and one of its attributes or -1 for the
// element the tag starts.
struct Occurrence {
    size_t tag = 0;
    int64_t attribute = -1;
    size_t rank = 0;  // position of its prefix in the search list
};

class PropertyNames {
public:
    // emplace keeps the first rank of a repeated prefix; an empty prefix is skipped, so an
    // unprefixed name never matches.
    PropertyNames(const std::vector<std::string>& prefixes, std::string_view name) : name_(name) {
        for (size_t i = 0; i < prefixes.size(); ++i) {
            if (!prefixes[i].empty()) ranks_.emplace(prefixes[i], i);
        }
    }
    std::string_view name() const { return name_; }
    // The rank of a qualified name that names the property, or false.
    bool Match(std::string_view qname, size_t& rank) const {
        // Everything after the first ':' must equal the name, and the part before it must be a
        // ranked prefix: "xmp:Rating" matches "Rating" with the rank of "xmp".
        const size_t colon = qname.find(':');
        if (colon == npos || qname.substr(colon + 1) != name_) return false;
        const auto it = ranks_.find(qname.substr(0, colon));
        if (it == ranks_.end()) return false;
        rank = it->second;
        return true;
    }

private:
    std::string_view name_;
    // std::less<> lets find look up a string_view without building a string.
    std::map<std::string, size_t, std::less<>> ranks_;
};

// Every occurrence in tags [from, to) before the pantry, in text order.
std::vector<Occurrence> OccurrencesIn(const XmpMarkup& m, const PropertyNames& names, size_t from,
                                      size_t to) {
    std::vector<Occurrence> found;
    // End tags are skipped; an element occurrence is recorded before the attributes of its own
    // tag, keeping text order.
    for (size_t i = from; i < to && m.tags[i].start < m.pantry; ++i) {
        const XmpTag& t = m.tags[i];
        if (!IsStartOrEmpty(t)) continue;
        size_t rank = 0;
        if (names.Match(t.name, rank)) found.push_back({i, -1, rank});
        for (size_t a = 0; a < t.attributes.size(); ++a) {
            if (names.Match(t.attributes[a].name, rank)) {
                found.push_back({i, static_cast<int64_t>(a), rank});
            }
        }
    }
    return found;
}

// The occurrence that decides: the lowest prefix rank, then the earliest.
bool FirstOccurrence(const XmpMarkup& m, const PropertyNames& names, Occurrence& first) {
    const std::vector<Occurrence> all = OccurrencesIn(m, names, 0, m.tags.size());
    if (all.empty()) return false;
    // min_element returns the first of equal minima, so among equal ranks the earliest occurrence
    // wins.
    first = *std::min_element(all.begin(), all.end(), [](const Occurrence& a, const Occurrence& b) {
        return a.rank < b.rank;
    });
    return true;
}

// An occurrence read for editing: the property's bytes and those of its value.
struct Located {
    XmpProperty property;
    size_t valueStart = 0;
};

// False when its form is one the rules cannot handle with certainty.
bool ReadOccurrence(std::string_view text, const XmpMarkup& m, const Occurrence& o, Located& out) {
    const XmpTag& t = m.tags[o.tag];
    XmpProperty& p = out.property;
    if (o.attribute >= 0) {
        const XmpAttribute& a = t.attributes[static_cast<size_t>(o.attribute)];
        p.start = static_cast<int64_t>(a.start);
        // The length runs from the name through the closing quote: for a="5" with the name at 10
        // and the value at 13, 13 + 1 + 1 - 10 = 5 bytes.
        p.length = static_cast<int64_t>(a.valueStart + a.value.size() + 1 - a.start);
        p.isAttribute = true;
        p.value = std::string(a.value);
        p.prefix = std::string(a.name.substr(0, a.name.find(':')));
        out.valueStart = a.valueStart;
        return true;
    }
    // An empty element has no value bytes to replace, so it is refused rather than read as an
    // empty value.
    if (t.kind != XmpTag::Kind::Start) return false;  // an empty element
    const XmpTag& endTag = m.tags[static_cast<size_t>(t.match)];
    // The value is every byte between the start tag's '>' and the end tag's '<', whitespace
    // included.
    const std::string_view value = text.substr(t.end + 1, endTag.start - t.end - 1);
    if (value.find('<') != npos) return false;  // nested markup, comment, CDATA
    p.start = static_cast<int64_t>(t.start);
    // An element occurrence spans from its start tag's '<' through its end tag's '>'.
    p.length = static_cast<int64_t>(endTag.end + 1 - t.start);
    p.isAttribute = false;
    p.value = std::string(value);
    p.prefix = std::string(t.name.substr(0, t.name.find(':')));
    out.valueStart = t.end + 1;
    return true;
}

// The prefixes in scope at a tag with the namespace each is bound to.
std::map<std::string_view, std::string_view> BindingsAt(const XmpMarkup& m, size_t index) {
    std::map<std::string_view, std::string_view> bindings;
    // Starts at the tag itself and climbs through each parent until -1, so declarations on the tag
    // count as in scope.
    for (int64_t i = static_cast<int64_t>(index); i >= 0; i = m.tags[static_cast<size_t>(i)].parent) {
        for (const XmpAttribute& a : m.tags[static_cast<size_t>(i)].attributes) {
            if (a.name.starts_with(kDeclaration)) {
                bindings.emplace(a.name.substr(kDeclaration.size()), a.value);  // inner wins
            }
        }
    }
    return bindings;
}

// Picks where a new property goes and under which prefix. A listed prefix bound to
// kXmpBasicNamespace on a top-level Description is used on that tag; one bound on an enclosing
// rdf:RDF, x:xmpmeta or x:xapmeta is used on the first top-level Description, provided that
// binding still reaches it. The first qualifying declaration in text order decides.
bool InsertPoint(const XmpMarkup& m, const std::vector<std::string>& prefixes, size_t& tag,
                 std::string& prefix, bool& declareNamespace) {
    const int64_t first = FirstTopLevelDescriptionIndex(m);
    if (first < 0) return false;
    const size_t f = static_cast<size_t>(first);
    const auto bindings = BindingsAt(m, f);
    const std::set<std::string_view> listed(prefixes.begin(), prefixes.end());
    // A tag that binds the namespace: a top-level Description itself, or an
    // enclosing rdf:RDF / x:xmpmeta under which the first Description still
    // sees that binding.
    for (size_t i = 0; i < m.tags.size() && m.tags[i].start < m.pantry; ++i) {
        const XmpTag& t = m.tags[i];
        for (const XmpAttribute& a : t.attributes) {
            if (!a.name.starts_with(kDeclaration) || a.value != kXmpBasicNamespace) continue;
            const std::string_view declared = a.name.substr(kDeclaration.size());
            if (!listed.contains(declared)) continue;
            if (t.name == kDescriptionName && IsTopLevel(m, i)) {
                tag = i;
                prefix = std::string(declared);
                declareNamespace = false;
                return true;
            }
            // The first Description's index must fall inside this element's range of tags.
            const bool encloses = i < f && f < ElementEndIndex(m, i);
            // A nearer declaration of the same prefix to another namespace shadows this one; the
            // map holds the innermost binding.
            const auto bound = bindings.find(declared);
            if ((t.name == "rdf:RDF" || t.name == "x:xmpmeta" || t.name == "x:xapmeta") &&
                encloses && bound != bindings.end() && bound->second == kXmpBasicNamespace) {
                tag = f;
                prefix = std::string(declared);
                declareNamespace = false;
                return true;
            }
        }
    }
    // Fallback: declare "xmp" on the first top-level Description, unless
    // "xmp" is already bound (to something else) there or around it.
    if (bindings.contains("xmp")) return false;
    // The fallback always uses the first top-level Description, whatever prefixes were found.
    tag = f;
    prefix = "xmp";
    declareNamespace = true;
    return true;
}

// The text's own line break: CR LF when its first line ends so.
std::string_view LineBreakOf(std::string_view text) {
    // Only the first LF is looked at: "a\r\nb\nc" gives CR LF.
    const size_t lf = text.find('\n');
    return lf != npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// A byte range of the original text and its replacement; a zero length inserts at start.
struct Edit {
    size_t start = 0;
    size_t length = 0;
    std::string replacement;
};

// Nearest rdf:Description holding the occurrence (its own tag included), or -1.
int64_t EnclosingDescription(const XmpMarkup& m, const Occurrence& o) {
    // For an element occurrence the search starts at its parent, the tag being the property
    // itself; for an attribute it starts at the tag holding it, which may be the Description.
    int64_t i = static_cast<int64_t>(o.tag);
    if (o.attribute < 0) i = m.tags[o.tag].parent;
    for (; i >= 0; i = m.tags[static_cast<size_t>(i)].parent) {
        if (m.tags[static_cast<size_t>(i)].name == kDescriptionName) return i;
    }
    return -1;
}

// The edits that set or remove every occurrence in the Description holding
// the first one. False when one of them cannot be handled.
bool EditsForExisting(std::string_view text, const XmpMarkup& m, const PropertyNames& names,
                      const Occurrence& first, std::string_view value, std::vector<Edit>& edits) {
    // With no enclosing Description, only the deciding occurrence is edited.
    std::vector<Occurrence> all{first};
    const int64_t d = EnclosingDescription(m, first);
    if (d >= 0) {
        const size_t from = static_cast<size_t>(d);
        // Every occurrence in that Description, under any ranked prefix, is edited, so all of them
        // end up set to the same value or all removed.
        all = OccurrencesIn(m, names, from, ElementEndIndex(m, from));
    }
    size_t previousEnd = 0;
    for (const Occurrence& o : all) {
        Located l;
        if (!ReadOccurrence(text, m, o, l)) return false;
        const size_t start = static_cast<size_t>(l.property.start);
        const size_t end = start + static_cast<size_t>(l.property.length);
        // The edits are applied back to front by offset, so overlapping ranges cannot be allowed.
        if (start < previousEnd) return false;  // an attribute of a property element
        previousEnd = end;
        Edit e;
        // An attribute is rewritten whole under its own prefix with double quotes, whatever quote
        // it had before.
        if (!value.empty() && l.property.isAttribute) {
            e.start = start;
            e.length = end - start;
            e.replacement = l.property.prefix + ":" + std::string(names.name()) + "=\"" +
                            std::string(value) + "\"";
        } else if (!value.empty()) {
            e.start = l.valueStart;  // the element's start tag stays as written
            e.length = l.property.value.size();
            e.replacement = std::string(value);
        } else {
            e.start = start;
            if (l.property.isAttribute) {
                // Take the attribute's separating blanks on its own line along.
                while (e.start > 0 && IsWs(text[e.start - 1]) && text[e.start - 1] != '\n') --e.start;
            }
            // An element is removed from its start tag through its end tag; its indentation and
            // line break stay.
            e.length = end - e.start;
        }
        edits.push_back(std::move(e));
    }
    return true;
}

}  // namespace

// Anything it cannot follow - an unclosed comment, CDATA or processing instruction, a DOCTYPE, a
// malformed tag, a mismatched or missing end tag - returns a value-initialised XmpMarkup, never
// reaching the line that sets ok.
XmpMarkup WalkXmpMarkup(std::string_view text) {
    XmpMarkup m;
    // The pantry starts at the text's end, meaning none, until a pantry tag is seen.
    m.pantry = text.size();
    std::vector<size_t> open;
    // Sets next just past the terminator; false when the terminator never comes.
    const auto skipPast = [&](size_t from, std::string_view terminator, size_t& next) {
        const size_t q = text.find(terminator, from);
        if (q == npos) return false;
        next = q + terminator.size();
        return true;
    };
    size_t i = 0;
    // Character data between tags is never examined; only a '<' starts something to read.
    for (size_t lt = text.find('<'); lt != npos; lt = text.find('<', i)) {
        const std::string_view rest = text.substr(lt);
        if (rest.starts_with("<!--")) {
            if (!skipPast(lt + 4, "-->", i)) return {};
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skipPast(lt + 9, "]]>", i)) return {};
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skipPast(lt + 2, "?>", i)) return {};
            continue;
        }
        if (rest.starts_with("<!")) return {};  // a document type declaration
        XmpTag t;
        if (!ReadTag(text, lt, t)) return {};
        const size_t index = m.tags.size();
        if (t.kind == XmpTag::Kind::End) {
            // An end tag must close the innermost open element of the same name: "<a><b></a>"
            // fails.
            if (open.empty() || m.tags[open.back()].name != t.name) return {};
            t.match = static_cast<int64_t>(open.back());
            // An end tag takes its start tag's parent, and the two record each other's index in
            // match.
            t.parent = m.tags[open.back()].parent;
            m.tags[open.back()].match = static_cast<int64_t>(index);
            open.pop_back();
        } else {
            t.parent = open.empty() ? -1 : static_cast<int64_t>(open.back());
            if (t.kind == XmpTag::Kind::Start) open.push_back(index);
            // Only the first pantry tag sets the limit, since afterwards pantry no longer equals
            // the text's size.
            if (t.name == "xmpMM:Pantry" && m.pantry == text.size()) m.pantry = lt;
        }
        i = t.end + 1;
        m.tags.push_back(std::move(t));
    }
    // An element left open at the end makes the whole walk fail.
    if (!open.empty()) return {};
    m.ok = true;
    return m;
}

// The pantry's start, or the text's end when there is none or the walk fails.
int64_t PantryLimit(std::string_view text) {
    const XmpMarkup m = WalkXmpMarkup(text);
    return static_cast<int64_t>(m.ok ? m.pantry : text.size());
}

std::vector<std::string> XmpPrefixes(std::string_view text) {
    const XmpMarkup m = WalkXmpMarkup(text);
    return m.ok ? PrefixesOf(m) : std::vector<std::string>{};
}

std::vector<std::string> XmpSearchPrefixes(std::string_view text) {
    std::vector<std::string> prefixes = XmpPrefixes(text);
    if (std::find(prefixes.begin(), prefixes.end(), "xmp") == prefixes.end()) {
        prefixes.emplace_back("xmp");
    }
    return prefixes;
}

// unsupported separates text or an occurrence the rules cannot handle from a property that is
// simply absent; both return a default XmpProperty.
XmpProperty FindXmpProperty(std::string_view text, const std::vector<std::string>& prefixes,
                            std::string_view name, bool& unsupported) {
    unsupported = false;
    const XmpMarkup m = WalkXmpMarkup(text);
    if (!m.ok) {
        unsupported = true;
        return {};
    }
    Occurrence first;
    if (!FirstOccurrence(m, PropertyNames(prefixes, name), first)) return {};
    Located l;
    if (ReadOccurrence(text, m, first, l)) return l.property;
    unsupported = true;
    return {};
}

// A quote-aware scan for the '>' after pos: a '>' inside a quoted value is passed over. It checks
// no tag structure and gives -1 when pos is outside or no '>' follows.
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

// The name must be followed by whitespace, '>' or '/', so "<rdf:DescriptionX" does not match
// "rdf:Description".
bool IsTagAt(std::string_view text, int64_t pos, std::string_view name) {
    if (!InText(text, pos) || text[static_cast<size_t>(pos)] != '<') return false;
    const size_t nameAt = static_cast<size_t>(pos) + 1;
    if (text.substr(nameAt, name.size()) != name) return false;
    const size_t after = nameAt + name.size();
    if (after >= text.size()) return false;
    const char c = text[after];
    return IsWs(c) || c == '>' || c == '/';
}

// A tag without an end counts as having the attribute; an empty attribute name counts as absent.
// Matches are searched as text within the tag's bytes.
bool TagHasAttribute(std::string_view text, int64_t pos, std::string_view attribute) {
    const int64_t e = TagEnd(text, pos);
    if (e < 0) return true;
    const size_t end = static_cast<size_t>(e);
    if (attribute.empty()) return false;
    for (size_t i = text.find(attribute, static_cast<size_t>(pos)); i != npos && i < end;
         i = text.find(attribute, i + 1)) {
        // The byte before must be whitespace, so a search for "Rating" skips the one inside
        // "xmp:Rating".
        if (i == 0 || !IsWs(text[i - 1])) continue;
        size_t j = i + attribute.size();
        while (j < end && IsWs(text[j])) ++j;
        if (j < end && text[j] == '=') return true;
    }
    return false;
}

// True when a start or empty tag begins exactly at pos with rdf:RDF as parent; the binary search
// relies on tags being in text order, and a failed walk has no tags.
bool IsTopLevelDescription(std::string_view text, int64_t pos) {
    if (!InText(text, pos)) return false;
    const XmpMarkup m = WalkXmpMarkup(text);
    const auto it = std::lower_bound(m.tags.begin(), m.tags.end(), static_cast<size_t>(pos),
                                     [](const XmpTag& t, size_t p) { return t.start < p; });
    return it != m.tags.end() && it->start == static_cast<size_t>(pos) &&
           IsTopLevel(m, static_cast<size_t>(it - m.tags.begin()));
}

// A failed walk has no tags, so it gives -1 as well.
int64_t FirstTopLevelDescription(std::string_view text) {
    const XmpMarkup m = WalkXmpMarkup(text);
    const int64_t i = FirstTopLevelDescriptionIndex(m);
    return i < 0 ? -1 : static_cast<int64_t>(m.tags[static_cast<size_t>(i)].start);
}

// The same choice UpdateXmpText makes for an insertion, given as the byte offset of the chosen
// tag's '<'.
bool FindXmpInsertPoint(std::string_view text, const std::vector<std::string>& prefixes,
                        int64_t& position, std::string& prefix, bool& declareNamespace) {
    const XmpMarkup m = WalkXmpMarkup(text);
    size_t tag = 0;
    if (!m.ok || !InsertPoint(m, prefixes, tag, prefix, declareNamespace)) return false;
    position = static_cast<int64_t>(m.tags[tag].start);
    return true;
}

// An empty value removes the property; false leaves text unchanged.
bool UpdateXmpText(std::string& text, std::string_view name, std::string_view value) {
    const XmpMarkup m = WalkXmpMarkup(text);
    if (!m.ok) return false;
    const std::vector<std::string> prefixes = SearchPrefixesOf(m);
    const PropertyNames names(prefixes, name);
    std::vector<Edit> edits;
    Occurrence first;
    if (FirstOccurrence(m, names, first)) {
        if (!EditsForExisting(text, m, names, first, value, edits)) return false;
    } else {
        // Removing a property that is absent succeeds without touching the text.
        if (value.empty()) return true;
        size_t tag = 0;
        std::string prefix;
        bool declare = false;
        if (!InsertPoint(m, prefixes, tag, prefix, declare)) return false;
        const std::string lineBreak(LineBreakOf(text));
        Edit e;
        // The chosen tag is always a top-level rdf:Description, so the insertion lands right after
        // its name, before its first attribute.
        e.start = m.tags[tag].start + 1 + kDescriptionName.size();
        if (declare) {
            // Each new attribute goes on its own line, indented four spaces with the text's own
            // line break; the declaration comes before the property.
            e.replacement += lineBreak + "    xmlns:xmp=\"" + std::string(kXmpBasicNamespace) + "\"";
        }
        e.replacement += lineBreak + "    " + prefix + ":" + std::string(name) + "=\"" +
                         std::string(value) + "\"";
        edits.push_back(std::move(e));
    }
    std::string edited = text;
    // Edits are in ascending, non-overlapping order, so applying them from the last keeps every
    // earlier offset pointing at unchanged bytes.
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
        edited.replace(e->start, e->length, e->replacement);
    }
    // The edit must leave markup the walk still follows; a value that would
    // break it is refused rather than written.
    if (!WalkXmpMarkup(edited).ok) return false;
    // text changes only once every step has succeeded.
    text = std::move(edited);
    return true;
}
