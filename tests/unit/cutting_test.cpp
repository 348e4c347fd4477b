// Where the pane's model cuts text into paragraphs and pieces, and which way each piece
// is shaped (cutting.h), in one table of texts: surrogate pairs, combining marks, joined
// emoji and flags are never cut inside, and emoji are a piece each; a run against its paragraph is a piece of its own,
// the signs after it going the paragraph's way; a piece holds at most 128 units; "\r\n"
// is one line break. The pane joins the cuts between ideographs and after tabs up to 32
// units; on one row, pieces that run the same way are joined up to 32 units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgetsets/pane/cutting.h"

namespace {

using pane::Direction;

std::u16string Repeat(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// The text as the model cuts it, paragraph by paragraph as it lays them out: each piece
// in "[...]" where it is shaped left to right and in "{...}" where right to left, the line
// breaks between paragraphs as they are. On one row, the whole text is one paragraph.
enum class Cuts { Apart, Joined, OneRow };

std::u16string Cut(std::u16string_view text, Cuts cuts = Cuts::Apart) {
  const bool one_row = cuts == Cuts::OneRow;
  std::u16string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t end = one_row ? text.size() : pane::ParagraphEnd(text, from, text.size());
    std::size_t scanned = from;
    const Direction paragraph = pane::FindStrong(text, &scanned, end).value_or(Direction::LeftToRight);
    if (from == end) out += u"[]";  // an empty paragraph has a piece too
    for (std::size_t start = from; start < end;) {
      const std::size_t cut = one_row                ? pane::FieldPieceEnd(text, start, end, paragraph)
                              : cuts == Cuts::Joined ? pane::JoinedPieceEnd(text, start, end, paragraph)
                                                     : pane::PieceEnd(text, start, end, paragraph);
      EXPECT_GT(cut, start) << "no progress at " << start;
      if (cut <= start) return out;
      const bool against = pane::RunsAgainst(text, start, cut, paragraph);
      const bool right_to_left = (paragraph == Direction::RightToLeft) != against;
      out += right_to_left ? u'{' : u'[';
      out += text.substr(start, cut - start);
      out += right_to_left ? u'}' : u']';
      start = cut;
    }
    if (end == text.size()) return out;
    const std::size_t next = pane::LineBreakEnd(text, end, text.size());
    out += text.substr(end, next - end);
    from = next;
  }
}

// Each part as a left-to-right piece.
std::u16string Pieces(const std::vector<std::u16string>& parts) {
  std::u16string out;
  for (const std::u16string& part : parts) out += u"[" + part + u"]";
  return out;
}

// A story of a text and how it is cut, as Cut and Pieces write it.
struct CutCase {
  const char* story;
  std::u16string text;
  std::u16string cut;
};

void ExpectCuts(const std::vector<CutCase>& cases, Cuts cuts) {
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.story);
    EXPECT_EQ(Cut(c.text, cuts), c.cut);
  }
}

TEST(Cutting, TextsAreCutIntoParagraphsAndPiecesWhereNothingDrawnChanges) {
  const std::u16string shalom = u"\u05e9\u05dc\u05d5\u05dd";  // Hebrew, right to left
  const std::u16string olam = u"\u05e2\u05d5\u05dc\u05dd";
  const std::u16string grinning = u"\U0001F600";                               // an emoji
  const std::u16string bold_a = u"\U0001D400";                                 // a surrogate pair, a letter
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units, joined
  const std::u16string flag = u"\U0001F1EB\U0001F1F7";                         // two regional indicators
  const std::u16string words = Repeat(u"Testing typing ", 10);                 // 150 units
  const std::vector<CutCase> cases = {
      // ---- The length of a piece ----
      {"a paragraph that fits is one piece", u"Testing typing", u"[Testing typing]"},
      {"a longer one ends after the last space that fits", words,
       Pieces({words.substr(0, 128), words.substr(128)})},
      {"128 units of one word fit in a piece", Repeat(u"x", 128), Pieces({Repeat(u"x", 128)})},
      {"129 do not", Repeat(u"x", 129), Pieces({Repeat(u"x", 128), u"x"})},
      {"an endless word is cut every 128 units", Repeat(u"x", 300),
       Pieces({Repeat(u"x", 128), Repeat(u"x", 128), Repeat(u"x", 44)})},
      {"zero-width spaces are no place to cut either", Repeat(u"\u200b", 300),
       Pieces({Repeat(u"\u200b", 128), Repeat(u"\u200b", 128), Repeat(u"\u200b", 44)})},

      // ---- Never inside a character ----
      {"not inside a surrogate pair: 127 units, not 128", u"a" + Repeat(bold_a, 100),
       Pieces({u"a" + Repeat(bold_a, 63), Repeat(bold_a, 37)})},
      {"a letter with more marks than a piece holds is one piece", u"e" + Repeat(u"\u0301", 200) + u"x",
       Pieces({u"e" + Repeat(u"\u0301", 200), u"x"})},
      {"emoji are a piece each, never cut inside one joined by ZWJ", u"a" + Repeat(family, 3),
       Pieces({u"a" + family, family, family})},
      {"nor between the two letters of a flag", u"a" + Repeat(flag, 3), Pieces({u"a" + flag, flag, flag})},
      {"a run after emoji is a piece of its own, the emoji going the line's way",
       u"abc " + grinning + grinning + shalom, u"[abc " + grinning + u"][" + grinning + u"]{" + shalom + u"}"},
      {"emoji inside a right-to-left run stay in it", u"abc " + shalom + grinning + grinning + olam,
       u"[abc ]{" + shalom + grinning + grinning + olam + u"}"},
      {"after it, as signs after it", u"abc " + shalom + grinning + grinning,
       u"[abc ]{" + shalom + u"}[" + grinning + u"][" + grinning + u"]"},
      {"and in a right-to-left paragraph", shalom + u" " + grinning + grinning, u"{" + shalom + u" " + grinning + grinning + u"}"},
      {"ideographs and kana are a piece each, but for punctuation and small kana, which keep to their neighbour",
       u"ab\u6587\u5B57\u306F\u3001\u300C\u7A7A\u300D\u3063\u3066\u30FC\u304F\u6587",
       u"[ab\u6587][\u5B57][\u306F\u3001\u300C\u7A7A\u300D\u3063\u3066\u30FC\u304F][\u6587]"},
      {"an ideograph with a variation selector is one", u"\u845B\U000E0100\u845B",
       u"[\u845B\U000E0100][\u845B]"},
      {"nor after a right-to-left letter in the piece", u"abc " + shalom + u"\u6587\u5B57",
       u"[abc ][" + shalom + u"\u6587\u5B57]"},
      {"a tab ends a piece before a tab, a letter, a digit or an ideograph, not before a sign or a space",
       u"ab\tc\t\t,d\t x\t1\t\u6587", u"[ab\t][c\t][\t,d\t x\t][1\t][\u6587]"},
      {"but not in a piece that holds a right-to-left letter", u"ab\t" + shalom + u"\t" + olam + u"\tc",
       u"[ab\t]{" + shalom + u"\t" + olam + u"}[\t][c]"},
      // U+FF9E is a letter that joins the space before it into one character.
      {"not between a space and the letter it joins", shalom + u" \uff9eabc", u"{" + shalom + u" \uff9eabc}"},

      // ---- Runs against the paragraph ----
      {"a right-to-left run in a left-to-right line is a piece of its own", u"abc " + shalom + u" " + olam + u" def",
       u"[abc ]{" + shalom + u" " + olam + u"}[ def]"},
      {"a left-to-right run in a right-to-left line, its sign going the line's way", shalom + u" abc! " + olam,
       u"{" + shalom + u" }[abc]{! " + olam + u"}"},
      {"a number after the run stays in it", u"abc " + shalom + u" 12 def", u"[abc ]{" + shalom + u" 12}[ def]"},
      {"and a % after the number", u"abc " + shalom + u" 12% def", u"[abc ]{" + shalom + u" 12%}[ def]"},
      {"signs that end the paragraph after the run go its way", u"abc " + shalom + u"!", u"[abc ]{" + shalom + u"}[!]"},
      {"a skin tone after a letter of the run stays with it", u"ab " + shalom + u"\U0001F3FD, cd",
       u"[ab ]{" + shalom + u"\U0001F3FD}[, cd]"},
      {"no cut inside an embedding, where its run changes direction too; after it, as after a run",
       u"abc \u202B" + shalom + u" abc " + olam + u"\u202C def",
       u"[abc \u202B" + shalom + u" abc " + olam + u"][\u202C def]"},
      {"a paragraph with no strong character runs left to right", u"12 + 34", u"[12 + 34]"},
      {"a paragraph takes the direction of its first strong character", u"12 " + shalom + u" abc",
       u"{12 " + shalom + u" }[abc]"},

      // ---- Line breaks ----
      {"\"\\r\\n\" is one line break, \"\\n\\r\" two", u"ab\r\ncd\n\ref", u"[ab]\r\n[cd]\n[]\r[ef]"},
      {"every kind ends a paragraph", u"a\rb\nc\u2028d\u2029e", u"[a]\r[b]\n[c]\u2028[d]\u2029[e]"},
      {"each paragraph finds its own direction", shalom + u"\nabc", u"{" + shalom + u"}\n[abc]"},
      {"a line break at the end leaves an empty paragraph", u"ab\r\n", u"[ab]\r\n[]"},
  };
  ExpectCuts(cases, Cuts::Apart);
}

// On one row (the text field's) the pieces above are joined while the piece stays within
// 32 units and runs the same way.
TEST(Cutting, OnOneRowPiecesAreJoinedUpTo32UnitsThatRunTheSameWay) {
  const std::u16string shalom = u"\u05e9\u05dc\u05d5\u05dd";
  const std::u16string olam = u"\u05e2\u05d5\u05dc\u05dd";
  const std::u16string grinning = u"\U0001F600";
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
  const std::u16string words = Repeat(u"Testing typing ", 10);
  const std::vector<CutCase> cases = {
      {"four families make 32 units, a piece", Repeat(family, 4), Pieces({Repeat(family, 4)})},
      {"a fifth begins the next", Repeat(family, 9), Pieces({Repeat(family, 4), Repeat(family, 4), family})},
      {"emoji among words join them", u"Hi " + grinning + grinning + u" there, " + family,
       Pieces({u"Hi " + grinning + grinning + u" there, " + family})},
      {"prose cut at 128 units stays so", words, Pieces({words.substr(0, 128), words.substr(128)})},
      {"a cut longer than 32 units stays whole, and joins nothing after it", Repeat(u"x", 40) + family + family,
       Pieces({Repeat(u"x", 40) + family, family})},
      {"a run against the line joins neither side", u"abc " + grinning + grinning + shalom + u" " + olam + u" def",
       u"[abc " + grinning + grinning + u"]{" + shalom + u" " + olam + u"}[ def]"},
      {"nor does an embedding", u"abc \u202B" + shalom + u" abc " + olam + u"\u202C def",
       u"[abc \u202B" + shalom + u" abc " + olam + u"][\u202C def]"},
      {"line breaks are inside the row", u"ab\r\ncd\u2029" + family, Pieces({u"ab\r\ncd\u2029" + family})},
  };
  ExpectCuts(cases, Cuts::OneRow);
}

// In the pane, the cuts between ideographs and kana and after tabs are joined while the
// piece stays within 32 units, and nothing else is.
TEST(Cutting, ThePaneJoinsCutsBetweenIdeographsAndAfterTabsUpTo32Units) {
  const std::u16string shalom = u"\u05e9\u05dc\u05d5\u05dd";
  const std::u16string grinning = u"\U0001F600";
  const std::u16string ideographs = Repeat(u"\u6587\u5B57", 20);
  const std::u16string tabs = Repeat(u"\t", 40);
  const std::vector<CutCase> cases = {
      {"40 ideographs make a piece of 32 and one of 8", ideographs, Pieces({ideographs.substr(0, 32), ideographs.substr(32)})},
      {"and so 40 tabs", tabs, Pieces({tabs.substr(0, 32), tabs.substr(32)})},
      {"punctuation and small kana keep to their neighbour inside a piece",
       u"\u6587\u5B57\u306F\u3001\u300C\u7A7A\u300D\u3063\u3066\u30FC\u304F" + ideographs,
       Pieces({u"\u6587\u5B57\u306F\u3001\u300C\u7A7A\u300D\u3063\u3066\u30FC\u304F" + ideographs.substr(0, 21),
               ideographs.substr(21)})},
      {"tabs between words, the last cut reaching the end", u"ab\tc\t\t,d\t x\t1\t\u6587",
       Pieces({u"ab\tc\t\t,d\t x\t1\t\u6587"})},
      {"a cut that would pass 32 units begins the next piece", ideographs.substr(0, 25) + u"Testing typing",
       Pieces({ideographs.substr(0, 24), ideographs.substr(24, 1) + u"Testing typing"})},
      {"nor past a cut of another kind (between emoji)", u"\u6587\u5B57" + grinning + grinning,
       Pieces({u"\u6587", u"\u5B57" + grinning, grinning})},
      {"the end is not joined where it moves its neighbours", u"\u6587\u5B57" + shalom,
       Pieces({u"\u6587", u"\u5B57" + shalom})},
      {"plain words are not joined", Repeat(u"Testing typing ", 10),
       Pieces({Repeat(u"Testing typing ", 10).substr(0, 128), Repeat(u"Testing typing ", 10).substr(128)})},
  };
  ExpectCuts(cases, Cuts::Joined);
}

}  // namespace
