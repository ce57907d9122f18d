// Byte-string rules that find, replace, remove or insert xmp:Rating and
// xmp:Label in an XMP sidecar's text without parsing it into a tree. Every
// byte outside the one property touched stays as it was; a form these rules
// cannot handle with certainty is reported as unsupported, never rewritten.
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

// Prefixes the whole text binds to the XMP basic namespace, in text order.
std::vector<std::string> XmpPrefixes(std::string_view text);

// XmpPrefixes plus "xmp" when missing: the list every caller searches.
std::vector<std::string> XmpSearchPrefixes(std::string_view text);

// The first qualifying occurrence of prefix:name (prefixes in list order)
// before the pantry. An occurrence in a form the rules cannot handle gives a
// miss with `unsupported` set.
XmpProperty FindXmpProperty(std::string_view text, const std::vector<std::string>& prefixes,
                            std::string_view name, bool& unsupported);

// Sets (value not empty) or removes (value empty) the property "Rating" or
// "Label". True when done: the text changed or there was nothing to do. False
// when refused; the text is then unchanged.
bool UpdateXmpText(std::string& text, std::string_view name, std::string_view value);

// Where a new property goes: a top-level "<rdf:Description", the prefix to
// write and whether xmlns:xmp must be declared there. False when no safe place.
bool FindXmpInsertPoint(std::string_view text, const std::vector<std::string>& prefixes,
                        int64_t& position, std::string& prefix, bool& declareNamespace);

// Start of "<xmpMM:Pantry" (other documents' metadata), else the text length.
int64_t PantryLimit(std::string_view text);

// The '>' ending the tag at pos, skipping quoted parts; -1 when unterminated.
int64_t TagEnd(std::string_view text, int64_t pos);

// '<' at pos, then name, then whitespace, '>' or '/'.
bool IsTagAt(std::string_view text, int64_t pos, std::string_view name);

// The tag at pos carries the attribute (an unterminated tag counts as carrying it).
bool TagHasAttribute(std::string_view text, int64_t pos, std::string_view attribute);

// The tag at pos is a direct child of the nearest preceding rdf:RDF element.
bool IsTopLevelDescription(std::string_view text, int64_t pos);

// The first top-level "<rdf:Description" before the pantry, or -1.
int64_t FirstTopLevelDescription(std::string_view text);
