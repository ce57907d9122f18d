// Every text literal handed to Tr, TrCtx, TrF, TrN or TrFormat in the program's
// sources must be a key of the translation tables: a key that differs in one
// character silently stays Simplified Chinese in every language. The sources
// are read from QE_SOURCE_DIR (the repository as a Windows path); without it
// the scan is skipped.
#include "i18n/translate.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One lexed token. Numbers, whitespace, comments and character literals produce no token. line is
// the line where the token starts.
struct Token {
    enum Kind { Identifier, String, Punct } kind;
    std::string text;  // a string literal's value (escapes resolved), UTF-8
    int line;
};

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// Gives the value of a hex digit, or -1 so that digit loops stop at the first non-hex character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A small C++ lexer: enough to find calls and their literal arguments while
// skipping comments, character literals and numbers with digit separators.
std::vector<Token> Lex(std::string_view src) {
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    // Reads from the opening quote and leaves i after the closing quote. A newline ends the
    // literal early, so an unterminated one cannot swallow the rest of the source.
    auto readQuoted = [&](char quote) {  // at the opening quote; returns the value
        std::string value;
        ++i;
        while (i < n && src[i] != quote && src[i] != '\n') {
            char c = src[i++];
            // A backslash at the very end of the source is kept as text.
            if (c != '\\' || i >= n) {
                value += c;
                continue;
            }
            char e = src[i++];
            switch (e) {
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case 'r': value += '\r'; break;
                case '0': value += '\0'; break;
                // \x takes every following hex digit, with no length limit, and appends the value
                // as UTF-8.
                case 'x': {
                    unsigned long cp = 0;
                    while (i < n && HexDigit(src[i]) >= 0) cp = cp * 16 + HexDigit(src[i++]);
                    AppendUtf8(value, static_cast<char32_t>(cp));
                    break;
                }
                case 'u':
                case 'U': {
                    const size_t digits = e == 'u' ? 4 : 8;
                    unsigned long cp = 0;
                    for (size_t k = 0; k < digits && i < n && HexDigit(src[i]) >= 0; ++k)
                        cp = cp * 16 + HexDigit(src[i++]);
                    AppendUtf8(value, static_cast<char32_t>(cp));
                    break;
                }
                // A backslash before a newline joins two lines, so only the line count moves.
                case '\n': ++line; break;  // line continuation
                default: value += e; break;  // \\ \" \' \?
            }
        }
        // After a newline stop, i stays on the newline so that the main loop counts it.
        if (i < n && src[i] == quote) ++i;
        return value;
    };
    while (i < n) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (src.substr(i, 2) == "//") {
            while (i < n && src[i] != '\n') ++i;
        } else if (src.substr(i, 2) == "/*") {
            i += 2;
            while (i < n && src.substr(i, 2) != "*/") line += src[i++] == '\n';
            i = std::min(n, i + 2);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < n && (IdentChar(src[i]) || src[i] == '.' || src[i] == '\'')) ++i;
        } else if (IdentStart(c)) {
            const size_t start = i;
            while (i < n && IdentChar(src[i])) ++i;
            const std::string_view word = src.substr(start, i - start);
            // A prefix word counts only when a quote follows at once; otherwise L, u or R stays an
            // ordinary identifier.
            const bool prefix = word == "L" || word == "u8" || word == "u" || word == "U";
            const bool rawPrefix = word == "R" || word == "LR" || word == "u8R" || word == "uR" || word == "UR";
            // The delimiter is the text between the quote and the first '('. For R"x(...)x" the
            // closing sequence is )x". The body is taken as written, with no escapes.
            if (i < n && src[i] == '"' && rawPrefix) {
                const size_t open = src.find('(', i);
                // With no '(' anywhere after the quote, lexing stops and the tokens found so far
                // are returned.
                if (open == std::string_view::npos) break;
                std::string close(1, ')');
                close.append(src.substr(i + 1, open - i - 1));
                close.push_back('"');
                const size_t end = src.find(close, open);
                // An unclosed raw literal runs to the end of the source.
                const size_t stop = end == std::string_view::npos ? n : end;
                const std::string value(src.substr(open + 1, stop - open - 1));
                tokens.push_back({Token::String, value, line});
                // The raw body's newlines are counted after the token has taken its starting line.
                for (char v : value) line += v == '\n';
                i = end == std::string_view::npos ? n : end + close.size();
            } else if (i < n && src[i] == '"' && prefix) {
                // The token keeps the line where the literal starts, since a line continuation
                // inside it advances line.
                const int at = line;
                tokens.push_back({Token::String, readQuoted('"'), at});
            } else {
                tokens.push_back({Token::Identifier, std::string(word), line});
            }
        } else if (c == '"') {
            const int at = line;
            tokens.push_back({Token::String, readQuoted('"'), at});
        } else if (c == '\'') {
            // Character literals are skipped, so '"' does not open a string.
            readQuoted('\'');
        } else {
            // Every other character becomes a one-character punctuation token, so "::" turns into
            // two tokens.
            tokens.push_back({Token::Punct, std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

// One translation call with literal text. line is the line of the function name, not of the
// literal.
struct Call {
    std::string function;
    std::string context;  // TrCtx only
    std::string text;     // the first literal (the second for TrCtx)
    int line;
};

// Adjacent literals, concatenated; false when the tokens at i are no literal.
bool ReadLiteral(const std::vector<Token>& tokens, size_t& i, std::string& out) {
    // i is left on the first token that is not a literal, and out is cleared only once a literal
    // is found.
    if (i >= tokens.size() || tokens[i].kind != Token::String) return false;
    out.clear();
    while (i < tokens.size() && tokens[i].kind == Token::String) out += tokens[i++].text;
    return true;
}

// The calls of the translation functions whose text is a literal.
std::vector<Call> FindTranslationCalls(std::string_view source) {
    // Only these exact identifiers match. Longer names such as MyTr are whole identifiers of their
    // own and never match.
    static const std::set<std::string> kFunctions = {"Tr", "TrCtx", "TrF", "TrN", "TrFormat"};
    const std::vector<Token> tokens = Lex(source);
    std::vector<Call> calls;
    // A match needs the name, '(' and at least one more token.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Identifier || !kFunctions.count(tokens[i].text)) continue;
        // A name that is not followed by '(' is not a call.
        if (tokens[i + 1].kind != Token::Punct || tokens[i + 1].text != "(") continue;
        Call call{tokens[i].text, {}, {}, tokens[i].line};
        size_t at = i + 2;
        // A first argument that is not a literal, such as a variable or a parameter type in a
        // declaration, skips the call.
        if (!ReadLiteral(tokens, at, call.text)) continue;
        // For TrCtx the first literal is the context and the text is the literal after the comma.
        // A text that is not a literal skips the call.
        if (call.function == "TrCtx") {
            call.context = call.text;
            if (at >= tokens.size() || tokens[at].text != ",") continue;
            ++at;
            if (!ReadLiteral(tokens, at, call.text)) continue;
        }
        calls.push_back(call);
    }
    return calls;
}

std::set<std::wstring> TableKeys() {
    size_t count = 0;
    // The two tables share their keys, so the English table alone gives every key.
    const TranslationRow* rows = EnglishTable(count);
    std::set<std::wstring> keys;
    for (size_t i = 0; i < count; ++i) keys.insert(rows[i].key);
    return keys;
}

// A call whose text the table would translate: the key itself, or for TrCtx
// "context|text" or, when no row carries that context, the plain text.
bool Translated(const std::set<std::wstring>& keys, const Call& call) {
    // Call texts are UTF-8 and table keys are wide, so the text is converted before the lookup.
    const std::wstring text = WideFromUtf8(call.text);
    if (keys.count(text)) return true;
    // The plain text was already tried above, which covers the fallback. The context form is tried
    // only for a non-empty context.
    return !call.context.empty() && keys.count(WideFromUtf8(call.context) + L"|" + text);
}

TEST(TranslationCallSites, ScannerFindsLiteralCallsOnly) {
    // The source mixes comments, a two-line block comment, adjacent literals, a non-literal key, a
    // look-alike name, a digit separator, a quote character literal, a call split across lines, a
    // declaration and a TrCtx call with a variable text. Only four calls carry literal text.
    const std::string source =
        "// Tr(L\"in a comment\")\n"
        "/* TrF(L\"in a block\n comment\") */\n"
        "auto a = Tr(L\"\xE5\x9B\xBE\xE5\xBA\x93\");\n"
        "auto b = TrCtx(L\"side\", L\"\xE6\x94\xB6\xE8\x97\x8F\");\n"
        "auto c = TrF(L\"\\n{0}\\\\x\" L\" tail\", 3);\n"
        "auto d = TrN(key, 2); auto e = MyTr(L\"no\"); int f = 1'000; char g = '\"';\n"
        "auto h = TrFormat(\n    L\"wrapped\", args, 1);\n"
        "const wchar_t* Tr(const wchar_t* key);\n"
        "auto i = TrCtx(L\"panel\", text);\n";
    const std::vector<Call> calls = FindTranslationCalls(source);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].function, "Tr");
    EXPECT_EQ(calls[0].text, "\xE5\x9B\xBE\xE5\xBA\x93");
    EXPECT_EQ(calls[0].line, 4);
    EXPECT_EQ(calls[1].context, "side");
    EXPECT_EQ(calls[1].text, "\xE6\x94\xB6\xE8\x97\x8F");
    // The escapes resolve to a newline and one backslash, and the adjacent literal is appended.
    EXPECT_EQ(calls[2].text, "\n{0}\\x tail");
    EXPECT_EQ(calls[3].function, "TrFormat");
    EXPECT_EQ(calls[3].text, "wrapped");
    EXPECT_EQ(calls[3].line, 8);

    const std::set<std::wstring> keys = TableKeys();
    EXPECT_TRUE(Translated(keys, calls[0]));
    EXPECT_TRUE(Translated(keys, calls[1]));
    // "wrapped" is no key, so the check must report it.
    EXPECT_FALSE(Translated(keys, calls[3]));
    EXPECT_TRUE(Translated(keys, Call{"TrCtx", "side", "\xE5\x9B\xBE\xE5\xBA\x93", 1}));  // falls back to 图库
}

std::wstring SourceDir() {
    wchar_t buffer[1024];
    // GetEnvironmentVariableW returns 0 when the variable is missing or empty. When the value does
    // not fit, it returns a size of at least the buffer length. Only a value of 1 to 1023
    // characters is used; anything else yields an empty path and the scan is skipped.
    const DWORD length = GetEnvironmentVariableW(L"QE_SOURCE_DIR", buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

TEST(TranslationCallSites, EveryLiteralKeyIsInTheTables) {
    const std::wstring root = SourceDir();
    if (root.empty()) GTEST_SKIP() << "QE_SOURCE_DIR is not set";
    namespace fs = std::filesystem;
    // Checking for app makes the test fail at once when the variable points at the wrong folder.
    ASSERT_TRUE(fs::is_directory(fs::path(root) / L"app")) << "QE_SOURCE_DIR does not hold the sources";

    const std::set<std::wstring> keys = TableKeys();
    size_t files = 0, calls = 0;
    std::ostringstream missing;
    for (const wchar_t* dir : {L"app", L"ui", L"i18n", L"photo", L"viewer", L"edit", L"library", L"system", L"setup",
                               L"diagnostics"}) {
        const fs::path base = fs::path(root) / dir;
        std::error_code error;
        // A folder that moved away would silently drop out of the scan.
        ASSERT_TRUE(fs::is_directory(base, error)) << "no source folder " << fs::path(dir).string();
        // An iteration error ends the walk of that folder without a failure, after the folder was
        // checked to exist.
        for (fs::recursive_directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            // Only .cpp and .h files are scanned.
            if (!it->is_regular_file() || (path.extension() != L".cpp" && path.extension() != L".h")) continue;
            // Binary mode keeps the bytes unchanged, so UTF-8 literals reach the lexer as written.
            std::ifstream file(path, std::ios::binary);
            // An unreadable file ends the whole test, because ASSERT returns from it.
            ASSERT_TRUE(file) << "cannot read " << path.string();
            const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            ++files;
            for (const Call& call : FindTranslationCalls(source)) {
                ++calls;
                if (Translated(keys, call))
                    continue;
                // Each call with no key is reported as relative path, line, function and literal,
                // so all misses show in one failure.
                missing << "\n  " << fs::relative(path, root).generic_string() << ":" << call.line << " "
                        << call.function << "(" << (call.context.empty() ? "" : call.context + ", ") << "\""
                        << call.text << "\")";
            }
        }
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(calls, 0u) << "no translation call found: the scan is broken";
    EXPECT_TRUE(missing.str().empty()) << "texts passed to the translation functions that are no key of the "
                                          "tables (they stay Simplified Chinese in every language):"
                                       << missing.str();
}

}  // namespace
