// A test of the source tree: the protocol engine and its parts keep their state to
// themselves. Every public section of a class in these headers declares only functions,
// types (nested records, enums, aliases), friends and static constexpr constants, never a
// data member. Plain records (structs) are values and may hold data.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef CORVANTA_SOURCE_TREE
#error "CORVANTA_SOURCE_TREE names the folder src/ of the source tree"
#endif

namespace {

// The engine's façade, its parts, and the logger operations over them.
const char* const ENGINE_HEADERS[] = {
    "logger/Tarsenix.h",         "logger/ReceiveRing.h",      "logger/FrameParser.h",
    "logger/CommandDispatcher.h", "logger/DeviceDetection.h", "logger/ModemLink.h",
    "logger/StatusRecords.h",    "logger/StatusLine.h",       "logger/EngineWindow.h",
    "logger/LoggerOperations.h",
};

// The text without comments, string and character literals, and preprocessor lines.
std::string CodeOf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        // A '#' counts only when nothing but white space stands before it on the line. The loop
        // stops at the newline without consuming it, so the next round copies it and sets
        // lineStart again.
        if (lineStart && c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            // A space takes the comment's place, so words on either side of it do not run
            // together. An unclosed comment swallows the rest of the text.
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c) {
                // The character after a backslash is skipped too, so an escaped quote does not end
                // the literal.
                if (text[i] == '\\')
                    ++i;
                ++i;
            }
            ++i;
            out += "0";
            lineStart = false;
            continue;
        }
        out += c;
        if (c == '\n')
            lineStart = true;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            lineStart = false;
        ++i;
    }
    return out;
}

std::string Trim(const std::string& s)
{
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool StartsWithWord(const std::string& s, const std::string& word)
{
    // The character after the word must not continue an identifier: "static_assert" does not start
    // with the word "static".
    return s.compare(0, word.size(), word) == 0 &&
           (s.size() == word.size() || !(std::isalnum(static_cast<unsigned char>(s[word.size()])) || s[word.size()] == '_'));
}

// The text with every <...> group taken out (template arguments may hold parentheses).
std::string WithoutTemplateArguments(std::string s)
{
    for (;;) {
        // The first '>' and the nearest '<' before it form an innermost group, so nested arguments
        // go from the inside out: map<int, vector<int>> loses <int> first, then the rest. A '>'
        // with no '<' before it ends the work.
        const std::size_t close = s.find('>');
        if (close == std::string::npos)
            return s;
        const std::size_t open = s.rfind('<', close);
        if (open == std::string::npos)
            return s;
        s.erase(open, close - open + 1);
    }
}

// Index just past the group that opens at s[i] ('(' or '{'); s.size() when it never closes.
std::size_t SkipGroup(const std::string& s, std::size_t i)
{
    // Only brackets of the opening kind are counted. Literals and comments must already be gone,
    // since a bracket inside one would upset the depth.
    const char open = s[i];
    const char close = open == '(' ? ')' : '}';
    int depth = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == open)
            ++depth;
        else if (s[i] == close && --depth == 0)
            return i + 1;
    }
    return s.size();
}

// A constructor's declaration with an initializer list: a ':' (not '::') after a ')'.
bool HasInitializerList(const std::string& s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ')')
            continue;
        std::size_t j = i + 1;
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
            ++j;
        // In "CGood(int a) : A(a)" the first ')' is followed by a single colon, which is enough.
        if (j < s.size() && s[j] == ':' && (j + 1 >= s.size() || s[j + 1] != ':'))
            return true;
    }
    return false;
}

char LastSignificant(const std::string& s)
{
    for (std::size_t i = s.size(); i > 0; --i)
        if (!std::isspace(static_cast<unsigned char>(s[i - 1])))
            return s[i - 1];
    return '\0';
}

// A declaration of a public section that is neither a function, a type, a friend nor a
// static constexpr constant.
bool IsDataMember(const std::string& declaration)
{
    std::string d = Trim(declaration);
    if (d.empty())
        return false;
    // Taking out the angle brackets also removes the template's parameter list, so what is left is
    // judged as a plain declaration.
    if (StartsWithWord(d, "template"))
        d = Trim(WithoutTemplateArguments(d.substr(8)));
    for (const char* word : {"friend", "using", "typedef", "static_assert", "enum", "class", "struct", "union"})
        if (StartsWithWord(d, word))
            return false;
    if (StartsWithWord(d, "static")) {
        const std::string rest = Trim(d.substr(6));
        // "static inline int X" is data, as it has neither constexpr nor a parenthesis. Any other
        // static declaration falls through to the general rule below.
        if (StartsWithWord(rest, "constexpr") || StartsWithWord(rest, "inline"))
            return rest.find("constexpr") == std::string::npos && WithoutTemplateArguments(rest).find('(') == std::string::npos;
    }
    // A parenthesis outside template arguments means a function. "std::function<void(int)>
    // Callback" has none left and is data, while "std::function<void(int)> Make() const" keeps its
    // own.
    return WithoutTemplateArguments(d).find('(') == std::string::npos;
}

// The data members declared in public sections of the classes of the code.
std::vector<std::string> PublicDataMembers(const std::string& code)
{
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = code.find("class", at)) != std::string::npos) {
        // The hit must be a whole word, not a part of a longer identifier.
        const bool word = (at == 0 || !(std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) &&
                          at + 5 < code.size() && !(std::isalnum(static_cast<unsigned char>(code[at + 5])) || code[at + 5] == '_');
        // Sixteen characters back are enough to see "enum" or "friend" before the keyword; neither
        // begins a class body.
        const std::string before = Trim(code.substr(at >= 16 ? at - 16 : 0, at >= 16 ? 16 : at));
        const bool enumClass = before.size() >= 4 && before.compare(before.size() - 4, 4, "enum") == 0;
        const bool friendClass = before.size() >= 6 && before.compare(before.size() - 6, 6, "friend") == 0;
        // Whichever comes first decides: a ';' means a mere declaration with no body to look at.
        const std::size_t brace = code.find_first_of("{;", at);
        if (!word || enumClass || friendClass || brace == std::string::npos || code[brace] == ';') {
            at += 5;
            continue;
        }
        const std::string head = Trim(code.substr(at + 5, brace - at - 5));
        const std::string name = head.substr(0, head.find_first_of(" :\t\n"));
        const std::size_t end = SkipGroup(code, brace);
        // end lies just past the closing brace, so both braces are left out. For "{a}" with the
        // brace at 10, end is 13 and the length 1; "{}" gives 0.
        const std::string body = code.substr(brace + 1, end > brace + 2 ? end - brace - 2 : 0);

        bool isPublic = false;
        std::string declaration;
        std::size_t i = 0;
        // Judges the collected text and starts afresh. The empty text left by a stray ';' after a
        // function body does not count as data.
        auto finish = [&] {
            if (isPublic && IsDataMember(declaration))
                found.push_back(name + ": " + Trim(declaration));
            declaration.clear();
        };
        while (i < body.size()) {
            const char c = body[i];
            const std::string pending = Trim(declaration);
            // A colon ends an access label only when nothing but that word was collected. Colons
            // of bit-fields, initializer lists and "::" stay in the declaration.
            if (c == ':' && (i + 1 >= body.size() || body[i + 1] != ':') && (pending == "public" || pending == "protected" ||
                                                                                  pending == "private")) {
                isPublic = pending == "public";
                declaration.clear();
                ++i;
                continue;
            }
            if (c == ';') {
                finish();
                ++i;
                continue;
            }
            if (c == '(') {
                // The group is copied whole, so a brace or colon in a parameter list is not taken
                // for the member's own.
                const std::size_t next = SkipGroup(body, i);
                declaration += body.substr(i, next - i);
                i = next;
                continue;
            }
            if (c == '{') {
                const std::size_t next = SkipGroup(body, i);
                // A brace here opens a type's body, a function's body or an initializer. Each
                // needs different handling: only a function's body ends the declaration without a
                // ';'.
                const std::string plain = WithoutTemplateArguments(Trim(declaration));
                const bool typeDefinition = StartsWithWord(plain, "class") || StartsWithWord(plain, "struct") ||
                                            StartsWithWord(plain, "union") || StartsWithWord(plain, "enum");
                const bool function = !typeDefinition && plain.find('(') != std::string::npos;
                // In a constructor's initializer list a brace follows a member's name; the
                // body follows the closing parenthesis or brace of the last initializer.
                const char last = LastSignificant(declaration);
                // In "CGood(int a) : A(a), B{a} {}" the first brace follows the name B and is an
                // initializer; the second follows '}' and is the body.
                const bool initializer = function && HasInitializerList(plain) && last != ')' && last != '}';
                if (function && !initializer) {
                    declaration += "{}";
                    i = next;
                    finish();
                    continue;
                }
                // A nested type's body is dropped, so its members are not counted as the outer
                // class's. An initializer is kept for the report, as in "int Braced{1}".
                declaration += typeDefinition ? std::string(" ") : body.substr(i, next - i);
                i = next;
                continue;
            }
            declaration += c;
            ++i;
        }
        // Nested classes are looked at in turn (they start private as any other).
        at = brace + 1;
    }
    return found;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(EngineHeaders, PublicSectionsHoldNoDataMember)
{
    const std::filesystem::path root(CORVANTA_SOURCE_TREE);
    for (const char* header : ENGINE_HEADERS) {
        SCOPED_TRACE(header);
        const std::filesystem::path path = root / header;
        // ReadFile gives an empty text for a missing file, and that would pass as a header with no
        // data members. A renamed header has to fail here instead.
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::vector<std::string> data = PublicDataMembers(CodeOf(ReadFile(path)));
        // The list is built only when the check fails, because the streamed part is not evaluated
        // otherwise.
        EXPECT_TRUE(data.empty()) << [&] {
            std::string list;
            for (const std::string& d : data)
                list += "\n  " + d;
            return list;
        }();
    }
}

TEST(EngineHeaders, TheCheckFindsEveryFormOfAPublicDataMember)
{
    // CGood holds forms that must not be reported, among them a default argument with ";{" and a
    // mixed initializer list. CBad holds one member for each form of data, plus a private and a
    // protected one that must stay out.
    const std::string code = CodeOf(R"(
        // class InAComment { public: int Hidden; };
        struct Record { int Value = 0; };
        enum class Step { A, B };
        class CGood : public IBase {
        public:
            CGood(int a) : A(a), B{a} {}
            explicit CGood(const char* text = ";{") : A(1) { Use(text); }
            ~CGood() override = default;
            int Get() const { return A; }
            void Set(int a);
            std::function<void(int)> Make() const;
            static constexpr int LIMIT = 3;
            static const std::array<int, 2>& Table();
            using Alias = std::vector<int>;
            struct Nested { int Data; };
            enum Kind { First, Second };
            friend class CPeer;
            bool operator==(const CGood&) const = default;
        private:
            int A;
            int B;
        };
        class CBad {
            int PrivateOnly;
        public:
            int Plain;
            int Braced{1};
            std::string Named = "x;";
            std::function<void(int)> Callback;
            BYTE Table[4] = {};
            static int Shared;
            void Fine();
        protected:
            int Protected;
        };
    )");
    const std::vector<std::string> found = PublicDataMembers(code);
    // The order is that of the source, and the text is what CodeOf left, hence "Named = 0".
    const std::vector<std::string> expected = {"CBad: int Plain",
                                               "CBad: int Braced{1}",
                                               "CBad: std::string Named = 0",
                                               "CBad: std::function<void(int)> Callback",
                                               "CBad: BYTE Table[4] = {}",
                                               "CBad: static int Shared"};
    EXPECT_EQ(found, expected);
}
