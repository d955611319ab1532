// The one lexer of panel files: each line's spans as the reader, lint and the
// editor take them, for the odd lines real files hold. A case is a file's
// bytes and each of its lines shown as its kind and spans:
//   entry key'K' value'V' comment'C' LF   (a span shown only when the line has it)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/cfg_text.h"

namespace {

// Checks the lexer of panel files by writing each lexed line back as a short string and comparing
// that with the string a case expects. The table of cases feeds one test, which takes the lines
// one by one from number 1 and then asks for the whole text's bytes again. The later tests share
// the same line printer to look at a text after edits, and go on to the encoding, the line end of
// an added line and the small helpers for names and numbers.
const char* kind_word(gh::CfgLineKind kind) {
    switch (kind) {
        case gh::CfgLineKind::Blank: return "blank";
        case gh::CfgLineKind::Comment: return "comment";
        case gh::CfgLineKind::Section: return "section";
        case gh::CfgLineKind::Entry: return "entry";
        case gh::CfgLineKind::Stray: return "stray";
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. A value outside the five shows as "?", which no expected line begins
    // with.
    return "?";
}

// A line as its kind, its spans and its line end; an empty value shows where it stands.
std::string shown(const gh::CfgText& text, int number) {
    const std::string& line = text.line(number);
    const gh::CfgLine& l = text.lexed(number);
    // Spans are cut from the line they were lexed from, so the line and its lexed form must be
    // fetched with the same number.
    auto span = [&](const char* what, gh::CfgSpan s) { return std::string(" ") + what + "'" + std::string(s.of(line)) + "'"; };
    std::string out = kind_word(l.kind);
    // A section is open when its bracket is not closed or when text other than a comment follows
    // it: "[Window01" and "[Window00] extra" both show open, while "[ Window Titles ]  // titles"
    // does not.
    if (l.kind == gh::CfgLineKind::Section) out += span("name", l.name) + (l.closed ? "" : " open");
    // A stray line has no key of its own; the lexer hands its text over in the key span.
    if (l.kind == gh::CfgLineKind::Stray) out += span("text", l.key);
    if (l.kind == gh::CfgLineKind::Entry) {
        out += span("key", l.key) + span("value", l.value);
        // The offset counts bytes from the start of the line. "key=" gives 4, just past the equals
        // sign, and "key =   // none" gives 8, where the comment starts.
        if (l.value.empty()) out += "@" + std::to_string(l.value.begin);
    }
    // This stands outside the kind checks because a comment can trail an entry, a section or a
    // stray line. A pure comment line therefore reads "comment comment'...'".
    if (!l.comment.empty()) out += span("comment", l.comment);
    const std::string& end = text.end_of(number);
    // A last line without an end adds nothing here, so its expected string has no suffix.
    out += end == "\r\n" ? " CRLF" : end == "\n" ? " LF" : "";
    return out;
}

struct LexCase {
    const char* id;
    std::string bytes;
    std::vector<std::string> lines;
};

// The rows fix these rules: "//" starts a comment even inside a value or before the equals sign,
// while ";" inside a value is plain text. A lone CR ends no line, so "c=3\rd=4" is one entry. A
// text that ends in LF has one more, blank line after it. When adding bytes, mind that a \x escape
// swallows following hex digits: a letter from a to f right after one needs a split literal.
const LexCase kLexCases[] = {
    {"spaced-entry", " size_mm = 1600,1000 \n", {"entry key'size_mm' value'1600,1000' LF", "blank"}},
    {"no-equals", "stray text", {"stray text'stray text'"}},
    {"equals-first", "=value", {"entry key'' value'value'"}},
    {"comment-slashes", "  // only a comment", {"comment comment'// only a comment'"}},
    {"comment-semicolon", "  ; gauge00=A!B, 1, 2", {"comment comment'; gauge00=A!B, 1, 2'"}},
    {"semicolon-in-value", "key=a;b", {"entry key'key' value'a;b'"}},
    {"slashes-in-value", "file=a//b.bmp", {"entry key'file' value'a' comment'//b.bmp'"}},
    {"slashes-before-equals", "key // =x", {"stray text'key' comment'// =x'"}},
    {"trailing-comment", "gauge00=A!B, 1, 2   // the clock", {"entry key'gauge00' value'A!B, 1, 2' comment'// the clock'"}},
    {"line-ends", "a=1\r\nb=2\nc=3\rd=4", {"entry key'a' value'1' CRLF", "entry key'b' value'2' LF", "entry key'c' value'3\rd=4'"}},
    {"cr-before-crlf", "x=1\r\r\n", {"entry key'x' value'1' CRLF", "blank"}},
    {"section", "[Window00]", {"section name'Window00'"}},
    {"section-spaced", "  [ Window Titles ]  // titles", {"section name'Window Titles' comment'// titles'"}},
    {"section-trailing-text", "[Window00] extra", {"section name'Window00' open"}},
    {"section-unclosed", "[Window01", {"section name'Window01' open"}},
    {"section-empty", "[]", {"section name''"}},
    {"section-bracket-alone", "[", {"section name'' open"}},
    {"empty-value", "key=", {"entry key'key' value''@4"}},
    {"empty-value-spaces", "key =   // none", {"entry key'key' value''@8 comment'// none'"}},
    {"windows-1252", "title=Caf\xE9\n", {"entry key'title' value'Caf\xE9' LF", "blank"}},
    {"utf-8", "title=Caf\xC3\xA9 \xE2\x80\x94 GPS", {"entry key'title' value'Caf\xC3\xA9 \xE2\x80\x94 GPS'"}},
    {"byte-order-mark", "\xEF\xBB\xBF[Window Titles]\r\n", {"section name'Window Titles' CRLF", "blank"}},
    {"blank-whitespace", " \t\v\f", {"blank"}},
};

TEST(CfgLexer, LinesLexAsTheReaderTakesThem) {
    for (const LexCase& c : kLexCases) {
        gh::CfgText text(c.bytes);
        std::vector<std::string> got;
        for (int n = 1; n <= text.line_count(); ++n) got.push_back(shown(text, n));
        // Comparing whole vectors also catches a line too many or too few.
        EXPECT_EQ(got, c.lines) << c.id;
        // Spans leave out the byte order mark, outer spaces and the extra CR of "x=1\r\r\n", yet
        // the text must still give them back.
        EXPECT_EQ(text.bytes(), c.bytes) << c.id << ": the bytes come back";
    }
}

TEST(CfgLexer, EncodingIsTheFilesAndSpansReadAsUtf8) {
    // A lone E9 byte before a line feed is not valid UTF-8, which makes the first text
    // Windows-1252; the second spells the same letter as C3 A9.
    gh::CfgText ansi("title=Caf\xE9\n"), utf8("\xEF\xBB\xBFtitle=Caf\xC3\xA9\n");
    EXPECT_TRUE(ansi.windows1252());
    EXPECT_FALSE(utf8.windows1252());
    EXPECT_TRUE(utf8.byte_order_mark());
    // The span counts the file's own bytes, and the conversion comes after the cut: the single
    // byte E9 comes out as two.
    EXPECT_EQ(ansi.utf8(1, ansi.lexed(1).value), "Caf\xC3\xA9");
    EXPECT_EQ(utf8.utf8(1, utf8.lexed(1).value), "Caf\xC3\xA9");
}

TEST(CfgLexer, AnEditLexesTheLineItWrites) {
    gh::CfgText text("[Window00]\r\ngauge00=A!B, 1, 2 // c\r\n");
    // The key span must come from the line as it stands now, since its offsets belong to that
    // text. The spaces, comment and CR LF around it stay.
    text.replace_span(2, text.lexed(2).key, "gauge01");
    EXPECT_EQ(shown(text, 2), "entry key'gauge01' value'A!B, 1, 2' comment'// c' CRLF");
    text.insert(3, "; new");
    EXPECT_EQ(shown(text, 3), "comment comment'; new' CRLF");
    // The new text carries no line end; the line keeps the CR LF it had.
    text.replace(1, "[Window01] // moved");
    EXPECT_EQ(shown(text, 1), "section name'Window01' comment'// moved' CRLF");
    EXPECT_EQ(text.bytes(), "[Window01] // moved\r\ngauge01=A!B, 1, 2 // c\r\n; new\r\n");
}

// A line added at the end takes the line end most of the file's lines have
// (CR LF on a tie, as a file with none); a last line without one counts for
// neither.
TEST(CfgLexer, AnAddedLineEndsAsTheFilesLinesDo) {
    // The fourth file has two CR LF against one LF and gets CR LF; the fifth has one of each, a
    // tie, and gets it too. The chosen end goes after the former last line, and "b=2" becomes a
    // last line without one.
    const std::pair<const char*, const char*> cases[] = {
        {"a=1", "a=1\r\nb=2"},
        {"a=1\nb=1", "a=1\nb=1\nb=2"},
        {"a=1\r\nb=1", "a=1\r\nb=1\r\nb=2"},
        {"a=1\r\nb=1\nc=1\r\nd=1", "a=1\r\nb=1\nc=1\r\nd=1\r\nb=2"},
        {"a=1\nb=1\r\nc=1", "a=1\nb=1\r\nc=1\r\nb=2"},
    };
    for (const auto& [file, added] : cases) {
        gh::CfgText text(file);
        text.insert(text.line_count() + 1, "b=2");
        // PrintToString writes CR and LF as escapes, so a failure shows which line ends the file
        // had.
        EXPECT_EQ(text.bytes(), added) << testing::PrintToString(std::string(file));
    }
}

// The small rules: a key's number, a name with its two digits, a table's
// name matched letter case aside.
TEST(CfgLexer, NamesAndNumbers) {
    struct NumberCase {
        const char* name;
        const char* stem;
        int number;
    };
    // The stem must open the name, letter case aside, and one to four digits must fill the rest:
    // "gauge0x" and the five digits of "gauge10000" give -1.
    for (const NumberCase& c : std::vector<NumberCase>{{"gauge07", "gauge", 7},
                                                       {"Gauge7", "gauge", 7},
                                                       {"GAUGE9999", "gauge", 9999},
                                                       {"gauge10000", "gauge", -1},
                                                       {"gauge", "gauge", -1},
                                                       {"gauge0x", "gauge", -1},
                                                       {"htmlgauge00", "gauge", -1},
                                                       {"Window02", "window", 2},
                                                       {"VCockpit01", "vcockpit", 1}})
        EXPECT_EQ(gh::cfg_key_number(c.name, c.stem), c.number) << c.name;
    EXPECT_EQ(gh::cfg_numbered("gauge", 7), "gauge07");
    EXPECT_EQ(gh::cfg_numbered("Window", 12), "Window12");
    // The third argument is the least number of digits, two when left out; longer numbers are not
    // cut.
    EXPECT_EQ(gh::cfg_numbered("window", 3, 1), "window3");
    EXPECT_EQ(gh::cfg_numbered("gauge", 7, 3), "gauge007");
    struct MatchCase {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // NN in a pattern takes one to four digits, so "window7" matches and "Window12345" does not. A
    // pattern without NN must match the whole name.
    for (const MatchCase& c : std::vector<MatchCase>{{"WindowNN", "window7", true},
                                                     {"WindowNN", "WINDOW0000", true},
                                                     {"WindowNN", "Window", false},
                                                     {"WindowNN", "Window12345", false},
                                                     {"Window Titles", "window titles", true},
                                                     {"Background_color", "background_COLOR", true},
                                                     {"size_mm", "size_mm2", false}})
        EXPECT_EQ(gh::cfg_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    EXPECT_EQ(gh::cfg_trim(" \t\r\nx y\v\f "), "x y");
    // Offset 4 is the first of the two "//" marks; the second belongs to the comment's text.
    EXPECT_EQ(gh::cfg_comment_start("a=1 // b // c"), 4u);
}

}  // namespace
