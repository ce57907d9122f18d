/*
 * Checks the text-level XMP editor. UpdateXmpText finds the first top-level rdf:Description and
 * looks up the named property under each prefix bound to the XMP basic namespace. It then
 * rewrites, inserts or removes only those bytes and leaves all other text as it was.
 * FindXmpProperty with XmpSearchPrefixes is the read side, used here to confirm that each edit
 * reads back. The tag and structure helpers the edit relies on are pinned by their own tests. Text
 * the walk cannot follow, or a property in an unrecognised form, must make UpdateXmpText return
 * false with the string untouched.
 */
#include "photo/xmp_scanner.h"

#include <gtest/gtest.h>

namespace {

// Texts below write the XMP basic namespace as {ns}.
std::string X(std::string text) {
    // Loops until no {ns} remains, so a text may use the placeholder any number of times.
    for (size_t at; (at = text.find("{ns}")) != std::string::npos;) {
        text.replace(at, 4, kXmpBasicNamespace);
    }
    return text;
}

const char* const kHead = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
)";
const char* const kTail = " </rdf:RDF>\n</x:xmpmeta>\n";

// Wraps a body in the x:xmpmeta and rdf:RDF elements, so a Description in the body is a direct
// child of rdf:RDF.
std::string Wrap(const std::string& body) { return X(kHead + body + kTail); }

std::string Crlf(std::string text) {
    // Inserts a CR before each LF and steps past both, so each LF gets exactly one. Example:
    // "a\nb" finds the LF at 1, becomes "a\r\nb", and the next search starts at 3 and finds
    // nothing.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, 1, '\r');
    return text;
}

}  // namespace

// The cases show the edit rules. A new attribute goes on its own indented line right after
// <rdf:Description, ahead of the existing attributes, with an xmlns:xmp declaration placed first
// when no prefix is bound. A replaced value is rewritten in double quotes with no blanks around =.
// Removal takes the attribute and the blanks before it but keeps line breaks and indentation. Only
// the first top-level Description is edited, so Pantry contents, comments, CDATA, element text and
// other attribute values are left alone.
TEST(XmpScanner, UpdatesChangeOnlyTheOneProperty) {
    struct Case {
        const char* name;
        std::string before;
        const char* property;
        const char* value;
        std::string after;
    } cases[] = {
        {"template gets a rating after <rdf:Description",
         X("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Velisk\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"{ns}\"/>\n </rdf:RDF>\n</x:xmpmeta>\n"),
         "Rating", "3",
         X("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Velisk\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description\n    xmp:Rating=\"3\" rdf:about=\"\"\n"
           "    xmlns:xmp=\"{ns}\"/>\n </rdf:RDF>\n</x:xmpmeta>\n")},
        {"attribute value replaced in place",
         Wrap("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{ns}\"\r\n   xmp:Rating=\"2\"\r\n   xmp:Label=\"Red\"/>\r\n"),
         "Rating", "5",
         Wrap("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"{ns}\"\r\n   xmp:Rating=\"5\"\r\n   xmp:Label=\"Red\"/>\r\n")},
        {"quoted differently, blanks around '='",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating = '2'/>\n"), "Rating", "5",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"5\"/>\n")},
        {"element value replaced in place",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\">\r\n\t<xmp:Rating>2</xmp:Rating>\r\n  </rdf:Description>\r\n"),
         "Rating", "5",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\">\r\n\t<xmp:Rating>5</xmp:Rating>\r\n  </rdf:Description>\r\n")},
        {"xap prefix updated",
         Wrap("  <rdf:Description xmlns:xap=\"{ns}\" xap:Rating=\"1\"/>\n"), "Rating", "4",
         Wrap("  <rdf:Description xmlns:xap=\"{ns}\" xap:Rating=\"4\"/>\n")},
        {"xap prefix inserted",
         Wrap("  <rdf:Description rdf:about=\"\" xmlns:xap=\"{ns}\"/>\n"), "Rating", "3",
         Wrap("  <rdf:Description\n    xap:Rating=\"3\" rdf:about=\"\" xmlns:xap=\"{ns}\"/>\n")},
        {"namespace declared where none is bound",
         Wrap("  <rdf:Description rdf:about=\"\"/>\n"), "Label", "Red",
         Wrap("  <rdf:Description\n    xmlns:xmp=\"{ns}\"\n    xmp:Label=\"Red\" rdf:about=\"\"/>\n")},
        {"namespace bound on rdf:RDF",
         X("<rdf:RDF xmlns:xmp=\"{ns}\"><rdf:Description rdf:about=\"\"/></rdf:RDF>"), "Rating", "1",
         X("<rdf:RDF xmlns:xmp=\"{ns}\"><rdf:Description\n    xmp:Rating=\"1\" rdf:about=\"\"/></rdf:RDF>")},
        {"label attribute removed with its blanks, line break kept",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"\r\n    xmp:Label=\"Red\"\r\n    xmp:Rating=\"2\"/>\r\n"),
         "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"\r\n\r\n    xmp:Rating=\"2\"/>\r\n")},
        {"label attribute removed on the tag's line",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" \t xmp:Label=\"Red\"/>\n"), "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"/>\n")},
        {"label element removed, indentation kept",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\">\n   <xmp:Label>Red</xmp:Label>\n  </rdf:Description>\n"),
         "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\">\n   \n  </rdf:Description>\n")},
        {"removing an absent label changes nothing",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"2\"/>\n"), "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"2\"/>\n")},
        {"rating inside the pantry is not seen; top level gets one",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmlns:xmpMM=\"mm\">\n"
              "   <xmpMM:Pantry><rdf:Bag><rdf:li><rdf:Description xmp:Rating=\"4\"/></rdf:li></rdf:Bag></xmpMM:Pantry>\n"
              "  </rdf:Description>\n"),
         "Rating", "2",
         Wrap("  <rdf:Description\n    xmp:Rating=\"2\" xmlns:xmp=\"{ns}\" xmlns:xmpMM=\"mm\">\n"
              "   <xmpMM:Pantry><rdf:Bag><rdf:li><rdf:Description xmp:Rating=\"4\"/></rdf:li></rdf:Bag></xmpMM:Pantry>\n"
              "  </rdf:Description>\n")},
        {"rating after a comment that quotes an old one",
         Wrap("  <!-- old value: xmp:Rating=\"1\" -->\n  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"4\"/>\n"),
         "Rating", "2",
         Wrap("  <!-- old value: xmp:Rating=\"1\" -->\n  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"2\"/>\n")},
        {"label removed, the same words in a description kept",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
              "    dc:description=\"was xmp:Label=&quot;Red&quot; x xmp:Label='Red'\"\n    xmp:Label=\"Red\"/>\n"),
         "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
              "    dc:description=\"was xmp:Label=&quot;Red&quot; x xmp:Label='Red'\"\n/>\n")},
        {"element text and CDATA are not properties",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"><xmp:Nickname>xmp:Rating=\"5\"</xmp:Nickname>"
              "<![CDATA[<xmp:Rating>1</xmp:Rating>]]></rdf:Description>\n"),
         "Rating", "3",
         Wrap("  <rdf:Description\n    xmp:Rating=\"3\" xmlns:xmp=\"{ns}\"><xmp:Nickname>xmp:Rating=\"5\"</xmp:Nickname>"
              "<![CDATA[<xmp:Rating>1</xmp:Rating>]]></rdf:Description>\n")},
        {"inserted lines follow the file's CR LF",
         Crlf(Wrap("  <rdf:Description rdf:about=\"\"/>\n")), "Label", "Red",
         Crlf(Wrap("  <rdf:Description\n    xmlns:xmp=\"{ns}\"\n    xmp:Label=\"Red\" rdf:about=\"\"/>\n"))},
        {"every occurrence in the Description set",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"1\">\n   <xmp:Rating>2</xmp:Rating>\n"
              "  </rdf:Description>\n  <rdf:Description xmp:Rating=\"4\"/>\n"),
         "Rating", "5",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=\"5\">\n   <xmp:Rating>5</xmp:Rating>\n"
              "  </rdf:Description>\n  <rdf:Description xmp:Rating=\"4\"/>\n")},
        {"every occurrence in the Description removed",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmlns:xap=\"{ns}\" xmp:Label=\"Red\"\n"
              "    xap:Label=\"Blue\">\n   <xmp:Label>Green</xmp:Label>\n  </rdf:Description>\n"),
         "Label", "",
         Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmlns:xap=\"{ns}\"\n>\n   \n  </rdf:Description>\n")},
    };
    for (Case& c : cases) {
        std::string text = c.before;
        EXPECT_TRUE(UpdateXmpText(text, c.property, c.value)) << c.name;
        EXPECT_EQ(text, c.after) << c.name;
        // unsupported starts true, so the check proves FindXmpProperty clears it rather than
        // leaving it as set.
        bool unsupported = true;
        // Reading back with the prefixes found in the edited text confirms that a later read sees
        // the edit.
        const XmpProperty p = FindXmpProperty(text, XmpSearchPrefixes(text), c.property, unsupported);
        EXPECT_FALSE(unsupported) << c.name;
        EXPECT_EQ(p.value, c.value) << c.name;
    }
}

// Each case is a form the editor does not claim to handle. These include an empty or structured
// property, a comment inside the value, an unterminated element or unquoted attribute, a
// Description not directly under rdf:RDF, xmp bound to another namespace, and no Description at
// all.
TEST(XmpScanner, UnrecognisedFormsAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::string text;
        const char* property;
        const char* value;
    } cases[] = {
        {"empty-element rating", Wrap("  <rdf:Description xmlns:xmp=\"{ns}\">\n   <xmp:Rating/>\n  </rdf:Description>\n"), "Rating", "3"},
        {"comment inside the element", Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"><xmp:Rating><!-- x -->2</xmp:Rating></rdf:Description>\n"), "Rating", "3"},
        {"label as a language alternative", Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"><xmp:Label><rdf:Alt><rdf:li>Red</rdf:li></rdf:Alt></xmp:Label></rdf:Description>\n"), "Label", ""},
        {"unterminated element", Wrap("  <rdf:Description xmlns:xmp=\"{ns}\"><xmp:Rating>2\n"), "Rating", "3"},
        {"unquoted attribute", Wrap("  <rdf:Description xmlns:xmp=\"{ns}\" xmp:Rating=2/>\n"), "Rating", "3"},
        {"only a nested Description", Wrap("  <foo><rdf:Description rdf:about=\"\"/></foo>\n"), "Rating", "3"},
        {"xmp bound elsewhere on the Description", Wrap("  <rdf:Description xmlns:xmp=\"http://example.com/other/\"/>\n"), "Rating", "3"},
        {"xmp bound elsewhere on rdf:RDF", "<x:xmpmeta><rdf:RDF xmlns:xmp=\"http://example.com/other/\"><rdf:Description/></rdf:RDF></x:xmpmeta>", "Label", "Red"},
        {"no Description at all", Wrap(""), "Rating", "1"},
    };
    for (Case& c : cases) {
        std::string text = c.text;
        EXPECT_FALSE(UpdateXmpText(text, c.property, c.value)) << c.name;
        // Refusal must leave the text byte for byte as it was.
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// start is the byte offset of the attribute or element name that matched, or -1 when nothing
// qualifies. value comes back raw, with entities still encoded. Example: after the 23-byte comment
// and "<d ", the real attribute begins at 26.
TEST(XmpScanner, FindQualifiesOnlyWholeNames) {
    const std::vector<std::string> prefixes = {"xmp"};
    struct Case {
        const char* text;
        int64_t start;
        bool unsupported;
        const char* value;
    } cases[] = {
        {"<d xmp:RatingX=\"2\" xmp:Ratin=\"3\"/>", -1, false, ""},
        {"<d xmp:Rating:a=\"3\"/>", -1, true, ""},       // no qualified name
        {"<d>x</d><xmp:Ratings>1</xmp:Ratings>", -1, false, ""},  // closing tag never qualifies
        {"<d>x</xmp:Rating>", -1, true, ""},                // markup that does not nest
        {"<d xmp:Rating=\"2\"/><xmp:Rating>4</xmp:Rating>", 3, false, "2"},  // first decides
        {"<d\txmp:Rating\t=\t\"&amp;\"/>", 3, false, "&amp;"},  // no entity decoding
        {"xmp:Rating='1'", -1, false, ""},                  // text, not an attribute
        {"<d>the xmp:Rating=\"5\"</d>", -1, false, ""},
        {"<d a=\"b xmp:Rating='5'\"/>", -1, false, ""},     // inside another attribute's value
        {"<!-- xmp:Rating=\"1\" --><d xmp:Rating=\"4\"/>", 26, false, "4"},
        {"<?pi xmp:Rating=\"1\"?><![CDATA[<xmp:Rating>2</xmp:Rating>]]><d/>", -1, false, ""},
        {"<xmp:Rating/>", -1, true, ""},
    };
    for (const Case& c : cases) {
        // Set to the opposite of the expected value, so each check proves FindXmpProperty writes
        // the flag.
        bool unsupported = !c.unsupported;
        const XmpProperty p = FindXmpProperty(c.text, prefixes, "Rating", unsupported);
        EXPECT_EQ(p.start, c.start) << c.text;
        EXPECT_EQ(unsupported, c.unsupported) << c.text;
        EXPECT_EQ(p.value, c.value) << c.text;
    }
}

// XmpPrefixes lists each prefix bound to the basic namespace once, in first-declaration order, and
// ignores other namespaces and blanks before =. XmpSearchPrefixes adds xmp after the bound
// prefixes when it is not among them.
TEST(XmpScanner, PrefixesInDeclarationOrderWithXmpLast) {
    const std::string text =
        X("<a xmlns:foo=\"other\" xmlns:xap =\"{ns}\" xmlns:xmp='{ns}' xmlns:xap=\"{ns}\"/>");
    EXPECT_EQ(XmpPrefixes(text), (std::vector<std::string>{"xap", "xmp"}));
    EXPECT_EQ(XmpSearchPrefixes(X("<a xmlns:xap=\"{ns}\"/>")), (std::vector<std::string>{"xap", "xmp"}));

    // Both bound and both present: the earlier prefix decides.
    bool unsupported = false;
    // When both prefixes are present, the order of the prefix list decides, not the order in the
    // text: xmp comes first in the tag but xap wins.
    const XmpProperty p = FindXmpProperty(X("<d xmp:Rating=\"1\" xap:Rating=\"2\"/>"),
                                          {"xap", "xmp"}, "Rating", unsupported);
    EXPECT_EQ(p.prefix, "xap");
    EXPECT_EQ(p.value, "2");
}

TEST(XmpScanner, TagStructure) {
    // TagEnd skips > inside either kind of quote and returns the index of the closing >, 14 in
    // this 15-character text; an unclosed quote gives -1.
    EXPECT_EQ(TagEnd("<a b=\">\" c='>'>", 0), 14);
    EXPECT_EQ(TagEnd("<a b=\">", 0), -1);
    EXPECT_TRUE(IsTagAt("<rdf:RDF>", 0, "rdf:RDF"));
    EXPECT_FALSE(IsTagAt("<rdf:RDFx>", 0, "rdf:RDF"));
    EXPECT_FALSE(IsTagAt("<rdf:RDF", 0, "rdf:RDF"));
    // TagHasAttribute matches whole names only, allows blanks and line breaks around =, looks only
    // inside the one tag, and answers true when the tag never closes.
    EXPECT_FALSE(TagHasAttribute("<d xmlns:xmpMM=\"u\">", 0, "xmlns:xmp"));
    EXPECT_TRUE(TagHasAttribute("<d\nxmlns:xmp = \"u\">", 0, "xmlns:xmp"));
    EXPECT_TRUE(TagHasAttribute("<d xmlns:a=\"u\"", 0, "xmlns:xmp"));  // unterminated
    EXPECT_FALSE(TagHasAttribute("<d a=\"1\"> xmlns:xmp=\"u\"", 0, "xmlns:xmp"));

    // A Description is top level only when it sits directly inside an rdf:RDF that closes later.
    // Comments, processing instructions, CDATA and sibling elements that close or are empty do not
    // nest it. Any open enclosing element, a self-closed rdf:RDF or markup left open does.
    struct Case {
        const char* text;
        bool topLevel;
    } cases[] = {
        {"<rdf:RDF><!-- <a> --><?pi <b>?><rdf:Description/></rdf:RDF>", true},
        {"<rdf:RDF><a></a><br/><rdf:Description/></rdf:RDF>", true},
        {"<rdf:RDF><a><rdf:Description/></a></rdf:RDF>", false},
        {"<rdf:RDF><![CDATA[<a>]]><rdf:Description/></rdf:RDF>", true},
        {"<rdf:RDF><rdf:Description/>", false},  // markup left open
        {"<rdf:RDF/><rdf:Description/>", false},
        {"<x><rdf:Description/></x>", false},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // FirstTopLevelDescription must return this offset exactly when IsTopLevelDescription
        // accepts it, and -1 otherwise.
        const int64_t at = static_cast<int64_t>(text.find("<rdf:Description"));
        EXPECT_EQ(IsTopLevelDescription(text, at), c.topLevel) << c.text;
        EXPECT_EQ(FirstTopLevelDescription(text), c.topLevel ? at : -1) << c.text;
    }
    // PantryLimit gives the offset of the first real Pantry tag, 3 here. A Pantry inside a comment
    // is skipped, and with none the text length comes back: 27 and 3.
    EXPECT_EQ(PantryLimit("<a><xmpMM:Pantry/></a>"), 3);
    EXPECT_EQ(PantryLimit("<!-- <xmpMM:Pantry> --><a/>"), 27);
    EXPECT_EQ(PantryLimit("abc"), 3);
}

// Markup the walk cannot follow is refused whole; markup it can follow is
// edited correctly however odd its attribute values look.
TEST(XmpScanner, DeclarationsAreReadOnlyFromStartTags) {
    // The about value holds xmlns:b, which must not be read as a declaration; the edit and
    // XmpPrefixes both see only the real xmlns:xmp.
    const std::string valueHoldsXmlns = X(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"a xmlns:b\" xmlns:xmp=\"{ns}\"/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n");
    std::string text = valueHoldsXmlns;
    ASSERT_TRUE(UpdateXmpText(text, "Rating", "3"));
    EXPECT_EQ(text, X("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "  <rdf:Description\n    xmp:Rating=\"3\" rdf:about=\"a xmlns:b\" xmlns:xmp=\"{ns}\"/>\n"
                      " </rdf:RDF>\n"
                      "</x:xmpmeta>\n"));
    EXPECT_EQ(XmpPrefixes(valueHoldsXmlns), (std::vector<std::string>{"xmp"}));

    // Each body breaks the walk: a malformed xmlns name, no blank between attributes, a < in a
    // value, a mismatched end tag, an unterminated comment, or a DOCTYPE with an internal subset.
    const char* const unfollowable[] = {
        "  <rdf:Description xmlns:bad prefix=\"{ns}\"/>\n",
        "  <rdf:Description xmlns:=\"{ns}\"/>\n",
        "  <rdf:Description xmlns:a:b=\"{ns}\"/>\n",
        "  <rdf:Description a=\"1\"xmlns:xmp=\"{ns}\"/>\n",
        "  <rdf:Description a=\"<\" xmlns:xmp=\"{ns}\"/>\n",
        "  <rdf:Description xmlns:xmp=\"{ns}\"></rdf:Descriptio>\n",
        "  <rdf:Description xmlns:xmp=\"{ns}\"/><!-- unterminated\n",
        "  <!DOCTYPE x [<!ENTITY e \"xmp:Rating='5'\">]><rdf:Description xmlns:xmp=\"{ns}\"/>\n",
    };
    for (const char* body : unfollowable) {
        const std::string original = Wrap(body);
        std::string edited = original;
        // The same inputs make WalkXmpMarkup report not ok and make UpdateXmpText refuse with the
        // string unchanged.
        EXPECT_FALSE(WalkXmpMarkup(original).ok) << body;
        EXPECT_FALSE(UpdateXmpText(edited, "Rating", "3")) << body;
        EXPECT_EQ(edited, original) << body;
    }
}
