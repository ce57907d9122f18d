// Byte-string rules that find, replace, remove or insert xmp:Rating and
// xmp:Label in an XMP sidecar's text without building a tree. One linear walk
// follows the markup (tags, attributes, comments, processing instructions,
// CDATA); properties and namespace declarations are only ever taken from the
// names of start tags and of their attributes, never from text, comments or
// attribute values. Every byte outside the property touched stays as it was; a
// text whose markup the walk cannot follow, or a property in a form these rules
// cannot handle with certainty, is reported as unsupported, never rewritten.
// Pure functions over UTF-8/ASCII bytes: no I/O, no state, no platform headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The XMP basic namespace, compared byte for byte and in full.
inline constexpr std::string_view kXmpBasicNamespace = "http://ns.adobe.com/xap/1.0/";

struct XmpProperty {
    int64_t start = -1;      // byte position of the property, -1 = not found
    int64_t length = 0;      // bytes covered from start
    bool isAttribute = false;
    std::string value;       // raw bytes between the quotes or between the tags
    std::string prefix;      // the namespace prefix it was found under
};

// One attribute of a start tag: name="value" (either quotation mark).
struct XmpAttribute {
    size_t start = 0;        // first byte of the name
    std::string_view name;
    size_t valueStart = 0;   // first byte after the opening mark
    std::string_view value;  // raw bytes between the marks
};

// One start, empty-element or end tag, in text order.
struct XmpTag {
    enum class Kind { Start, Empty, End } kind = Kind::Start;
    size_t start = 0;        // the '<'
    size_t end = 0;          // the '>'
    std::string_view name;
    std::vector<XmpAttribute> attributes;
    int64_t parent = -1;     // index of the enclosing start tag, -1 at the top
    int64_t match = -1;      // start tag: index of its end tag; end tag: of its start tag
};

struct XmpMarkup {
    bool ok = false;            // the walk followed the whole text
    std::vector<XmpTag> tags;   // empty unless ok
    size_t pantry = 0;          // start of the first xmpMM:Pantry start tag, else the text length
};

// Walks the whole text once. Not ok on a malformed tag or attribute (a name
// that is no XML name, a missing '=' or quotation mark, '<' inside a value),
// an unterminated comment, processing instruction or CDATA section, a document
// type declaration (it could declare entities), an end tag that does not close
// the open element, or elements still open at the end.
XmpMarkup WalkXmpMarkup(std::string_view text);

// Prefixes the whole text binds to the XMP basic namespace, in text order;
// empty when the markup cannot be followed.
std::vector<std::string> XmpPrefixes(std::string_view text);

// XmpPrefixes plus "xmp" when missing: the list every caller searches.
std::vector<std::string> XmpSearchPrefixes(std::string_view text);

// The first occurrence of prefix:name (prefixes in list order, then text
// order) before the pantry, as the name of a start tag or of an attribute. An
// occurrence in a form the rules cannot handle, or a text the walk cannot
// follow, gives a miss with `unsupported` set.
XmpProperty FindXmpProperty(std::string_view text, const std::vector<std::string>& prefixes,
                            std::string_view name, bool& unsupported);

// Sets (value not empty) or removes (value empty) the property "Rating" or
// "Label" at every occurrence inside the rdf:Description holding the first
// one, or inserts it into the first top-level rdf:Description. True when done:
// the text changed or there was nothing to do. False when refused; the text is
// then unchanged. Inserted lines end like the text's own lines.
bool UpdateXmpText(std::string& text, std::string_view name, std::string_view value);

// Where a new property goes: a top-level "<rdf:Description", the prefix to
// write and whether xmlns:xmp must be declared there. False when no safe place.
bool FindXmpInsertPoint(std::string_view text, const std::vector<std::string>& prefixes,
                        int64_t& position, std::string& prefix, bool& declareNamespace);

// Start of the "<xmpMM:Pantry" start tag (other documents' metadata), else the
// text length.
int64_t PantryLimit(std::string_view text);

// The '>' ending the tag at pos, skipping quoted parts; -1 when unterminated.
int64_t TagEnd(std::string_view text, int64_t pos);

// '<' at pos, then name, then whitespace, '>' or '/'.
bool IsTagAt(std::string_view text, int64_t pos, std::string_view name);

// The tag at pos carries the attribute (an unterminated tag counts as carrying it).
bool TagHasAttribute(std::string_view text, int64_t pos, std::string_view attribute);

// The tag at pos is a direct child of an rdf:RDF element.
bool IsTopLevelDescription(std::string_view text, int64_t pos);

// The first top-level "<rdf:Description" before the pantry, or -1.
int64_t FirstTopLevelDescription(std::string_view text);
