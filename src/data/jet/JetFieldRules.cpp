// Validation rules (see JetFieldRules.h): a tokenizer, a recursive-descent
// parser into a small tree, and its evaluation with three-valued logic.
//
//   rule       := or
//   or         := and { Or and }
//   and        := not { And not }
//   not        := Not not | predicate
//   predicate  := ( rule ) | [operand] [tail]
//   tail       := compare operand | [Not] Between operand And operand
//               | [Not] In ( operand {, operand} ) | [Not] Like text | Is [Not] Null
//   operand    := number | text | #date# | True | False | Yes | No | On | Off | Null | column
//
// A predicate without an operand takes the rule's column; an operand
// without a tail, in a column's rule, is compared with the column. Types
// are checked when the rule is parsed: numbers, yes/no and dates compare
// with numbers and dates, texts with texts; a text constant that reads as
// a number compares with numbers.
//
// Text order: Access compares texts by the file's sort order, without
// regard to case. Texts of ASCII letters, digits and spaces compare so
// after folding case; others by the sort codes of JetIndexKey.h, and a text
// holding a character without a known code is refused rather than ordered
// by guess. Like and equality of single characters fold case.

#include "JetFieldRules.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetIndexKey.h"
#include "JetWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A rule this parser does not understand; the text says why.
struct TUnsupported {
    // Thrown anywhere during tokenizing or parsing. The constructor catches it and keeps `why` in
    // unsupported_, so a rule this code cannot read ends with an empty tree instead of a wrong
    // evaluation.
    std::string why;
};

// Tokenize always ends the list with exactly one End token. Peek returns that token for any read
// past the end.
enum class TTok { End, Number, Text, Date, Name, Symbol };

struct TToken {
    TTok kind = TTok::End;
    std::string text;    // symbol, name (brackets removed), text value, source of a number or date
    double number = 0;   // number, or days for a date
    // Set for [name] tokens. IsWord never treats a bracketed token as a keyword, so [Not] or
    // [Null] can name a column.
    bool bracketed = false;
};

// Keywords, AM/PM and the yes/no words are matched with the same comparison that Jet object names
// use.
bool SameWord(std::string_view a, std::string_view b) { return SameJetName(a, b); }

// "YYYY-MM-DD", "M/D/YYYY" (the order Access stores), "YYYY/M/D", each with
// an optional time "H:MM[:SS] [AM|PM]", or a time alone (on 1899-12-30).
std::optional<double> DateLiteral(std::string_view t)
{
    std::vector<int> parts;
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    // These defaults give a time alone the date 1899-12-30, and a date alone the time 00:00:00.
    int y = 1899, m = 12, d = 30, h = 0, mi = 0, s = 0;
    // After leading spaces, the date runs to the first space; whatever follows is the time.
    const std::size_t dateEnd = t.find(' ', i);
    const std::string_view date = t.substr(i, dateEnd == std::string_view::npos ? std::string_view::npos : dateEnd - i);
    std::string_view rest = dateEnd == std::string_view::npos ? std::string_view() : t.substr(dateEnd);
    // Splits `v` at `sep` into integers. It fails on an empty piece or on a piece that is not
    // wholly an integer, so "", "1--2" and "1-2-" all fail.
    const auto numbers = [](std::string_view v, char sep, std::vector<int>& out) {
        out.clear();
        std::size_t at = 0;
        // Each piece moves `at` one past its separator, or one past the end, so the loop ends only
        // after the last piece.
        while (at <= v.size()) {
            const std::size_t end = std::min(v.find(sep, at), v.size());
            int n = 0;
            const auto r = std::from_chars(v.data() + at, v.data() + end, n);
            if (end == at || r.ec != std::errc() || r.ptr != v.data() + end)
                return false;
            out.push_back(n);
            at = end + 1;
        }
        return true;
    };
    // A colon in the first word means there is no date part, and the whole text from `i` is read
    // as the time.
    if (date.find(':') != std::string_view::npos) {
        rest = t.substr(i);
    } else if (numbers(date, '-', parts) && parts.size() == 3) {
        y = parts[0], m = parts[1], d = parts[2];
    } else if (numbers(date, '/', parts) && parts.size() == 3) {
        // A first number above 31 cannot be a month or a day. So "2024/3/5" reads year first,
        // while "3/5/2024" is March 5.
        if (parts[0] > 31)
            y = parts[0], m = parts[1], d = parts[2];
        else
            m = parts[0], d = parts[1], y = parts[2];
    } else {
        return std::nullopt;
    }
    // The time, if any.
    std::size_t r = 0;
    while (r < rest.size() && rest[r] == ' ')
        ++r;
    rest = rest.substr(r);
    if (!rest.empty()) {
        // `clock` is the first word of the time. `half` is the rest with its spaces trimmed, and
        // it may only be AM or PM.
        std::string_view clock = rest.substr(0, rest.find(' '));
        std::string_view half = clock.size() < rest.size() ? rest.substr(clock.size()) : std::string_view();
        while (!half.empty() && half.front() == ' ')
            half.remove_prefix(1);
        // Hours and minutes are required and seconds are optional. "9" alone, or "9:00:00:00", is
        // refused.
        if (!numbers(clock, ':', parts) || parts.size() < 2 || parts.size() > 3)
            return std::nullopt;
        h = parts[0], mi = parts[1], s = parts.size() == 3 ? parts[2] : 0;
        if (!half.empty()) {
            // With AM or PM the hour must be between 1 and 12.
            if (h < 1 || h > 12 || !(SameWord(half, "AM") || SameWord(half, "PM")))
                return std::nullopt;
            // 12 AM becomes 0 and 12 PM stays 12 (12 % 12 + 12). 3 PM gives 15 and 3 AM stays 3.
            h = h % 12 + (SameWord(half, "PM") ? 12 : 0);
        }
    }
    // Worked example: #1/2/29# reads as 2029-01-02 and #1/2/30# reads as 1930-01-02.
    if (y < 100)
        y += y < 30 ? 2000 : 1900; // two-digit years as Access reads them
    // Month, day and time ranges are not checked here. The zero-padded text goes to JetDateDays as
    // it stands, and a nullopt from it is passed on.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
    return JetDateDays(text);
}

// Cuts `s` into tokens in a single pass. Whitespace only separates tokens, and every token type
// that can be left unclosed or unreadable throws TUnsupported.
std::vector<TToken> Tokenize(std::string_view s)
{
    std::vector<TToken> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        TToken t;
        if (i >= s.size()) {
            out.push_back(t);
            return out;
        }
        const char c = s[i];
        // Either kind of quote opens a text, and only the same quote closes it. A doubled quote
        // inside stands for one, so 'It''s' gives It's.
        if (c == '"' || c == '\'') {
            t.kind = TTok::Text;
            for (++i;; ++i) {
                if (i >= s.size())
                    throw TUnsupported{"a text in it has no closing quote"};
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        t.text += c;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += s[i];
            }
        } else if (c == '#') {
            // `text` keeps the whole #...# source for messages, and `number` holds the days from
            // DateLiteral.
            const std::size_t end = s.find('#', i + 1);
            if (end == std::string_view::npos)
                throw TUnsupported{"a date in it has no closing #"};
            t.kind = TTok::Date;
            t.text = std::string(s.substr(i, end + 1 - i));
            const std::optional<double> days = DateLiteral(s.substr(i + 1, end - i - 1));
            if (!days)
                throw TUnsupported{"the date " + t.text + " is not understood"};
            t.number = *days;
            i = end + 1;
        } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9')) {
            std::size_t end = i;
            while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.'))
                ++end;
            // An exponent is taken only when digits follow it (after an optional sign). In "2e"
            // the e is left over to start a name.
            if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
                std::size_t e = end + 1;
                if (e < s.size() && (s[e] == '+' || s[e] == '-'))
                    ++e;
                if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
                    end = e;
                    while (end < s.size() && s[end] >= '0' && s[end] <= '9')
                        ++end;
                }
            }
            t.kind = TTok::Number;
            t.text = std::string(s.substr(i, end - i));
            // Digits and dots were gathered without any check. So "1.2.3" is caught here, when
            // from_chars stops short of the end.
            const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
            if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size())
                throw TUnsupported{"the number " + t.text + " is not understood"};
            i = end;
        } else if (c == '[') {
            // The first ] closes the name. Spaces and keyword spellings inside the brackets stay
            // part of it.
            const std::size_t end = s.find(']', i + 1);
            if (end == std::string_view::npos)
                throw TUnsupported{"a name in it has no closing ]"};
            t.kind = TTok::Name;
            t.bracketed = true;
            t.text = std::string(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c & 0x80)) {
            std::size_t end = i;
            while (end < s.size() && ((s[end] >= 'A' && s[end] <= 'Z') || (s[end] >= 'a' && s[end] <= 'z') ||
                                      (s[end] >= '0' && s[end] <= '9') || s[end] == '_' || (s[end] & 0x80)))
                ++end;
            t.kind = TTok::Name;
            t.text = std::string(s.substr(i, end - i));
            i = end;
        } else {
            t.kind = TTok::Symbol;
            t.text = std::string(1, c);
            // Only <>, <= and >= are two characters long. Every other character, including (, ),
            // comma, ! and ., is a one-character symbol.
            if (i + 1 < s.size() && ((c == '<' && (s[i + 1] == '>' || s[i + 1] == '=')) || (c == '>' && s[i + 1] == '=')))
                t.text += s[i + 1];
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
}

// What an operand holds, as the parser checks types.
enum class TClass { Null, Number, Text, Other };

// Yes/no, money, numeric and date columns all count as Number, since they compare as numbers
// (dates as days). Any other type is Other, which Check refuses.
TClass ClassOf(std::uint8_t type)
{
    switch (type) {
    case kJetBool: case kJetByte: case kJetInt: case kJetLong: case kJetMoney: case kJetFloat: case kJetDouble:
    case kJetDateTime: case kJetNumeric:
        return TClass::Number;
    case kJetText: case kJetMemo: return TClass::Text;
    default: return TClass::Other;
    }
}

// Case folding for Like and for texts of letters, digits and spaces.
char16_t Fold(char16_t c)
{
    // ASCII capitals, and Latin-1 capitals 0xC0 to 0xDE except 0xD7, become lower case by adding
    // 0x20. Every other code unit is returned unchanged.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 0x20);
    return c;
}

// Throws EDatabaseError, not TUnsupported, both when it is called while parsing a Like pattern and
// when it is called while evaluating.
std::u16string Utf16(std::string_view text)
{
    std::u16string out;
    if (!JetUtf16(text, out))
        throw EDatabaseError("A text to be checked against a validation rule is not valid UTF-8.");
    return out;
}

// A Like pattern, checked when the rule is parsed.
struct TPattern {
    std::u16string text;

    // Every [ needs a later ]. Matches relies on this, because it uses p.find(']') without
    // checking for npos.
    static bool Valid(const std::u16string& p)
    {
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i] == '[' && p.find(']', i + 1) == std::u16string::npos)
                return false;
        return true;
    }
    // `si` and `pi` are positions in the input and in the pattern. Literal characters compare
    // after folding case, ? takes any one character, and # takes one ASCII digit.
    bool Matches(const std::u16string& s, std::size_t si = 0, std::size_t pi = 0) const
    {
        const std::u16string& p = text;
        while (pi < p.size()) {
            const char16_t c = p[pi];
            // A * tries every split of the remaining input. For "a*c" against "abc", the rest "c"
            // is tried against "bc", then against "c", which matches.
            if (c == '*') {
                for (std::size_t k = si; k <= s.size(); ++k)
                    if (Matches(s, k, pi + 1))
                        return true;
                return false;
            }
            // Every pattern element other than * needs one input character, so running out of
            // input here is a mismatch.
            if (si >= s.size())
                return false;
            if (c == '?') {
            } else if (c == '#') {
                if (s[si] < '0' || s[si] > '9')
                    return false;
            } else if (c == '[') {
                const std::size_t end = p.find(']', pi + 1);
                std::size_t k = pi + 1;
                // A ! right after [ negates the class, so [!0-9] takes any character that is not a
                // digit.
                const bool negate = k < end && p[k] == '!';
                if (negate)
                    ++k;
                bool in = false;
                const char16_t x = Fold(s[si]);
                for (; k < end; ++k) {
                    // A range needs a character between the hyphen and the ]. In "[a-]" both a and
                    // - are literal members.
                    if (k + 2 < end && p[k + 1] == '-') {
                        in = in || (x >= Fold(p[k]) && x <= Fold(p[k + 2]));
                        k += 2;
                    } else {
                        in = in || x == Fold(p[k]);
                    }
                }
                // The match fails when the character is outside a plain class, or inside a negated
                // one.
                if (in == negate)
                    return false;
                // `pi` is set to the ], and the ++pi below steps past it.
                pi = end;
            } else if (Fold(c) != Fold(s[si])) {
                return false;
            }
            ++si;
            ++pi;
        }
        // The match succeeds only when all input is used. So "ab" does not match the pattern "a".
        return si == s.size();
    }
};

} // namespace

// A node of the parsed rule.
struct TJetFieldRule::TNode {
    // Const, Column, And, Or and Not are nodes the parser builds for values and logic. The other
    // kinds are conditions that Truth evaluates.
    enum class TKind { Const, Column, Compare, Between, In, Like, IsNull, And, Or, Not } kind;
    // Const: a number (also yes/no and dates), a text, or NULL.
    TClass valueClass = TClass::Null;
    double number = 0;
    std::string text;
    // For Column nodes, an index into the rule's columns, and also into the record that is
    // evaluated.
    int column = -1;
    std::string op;         // Compare
    bool negate = false;    // Between, In, Like, IsNull
    TPattern pattern;       // Like
    // Child order: Compare has left then right, Between has value, low, high, In has the value
    // then its items, Like, IsNull and Not have one child, and And and Or have two.
    std::vector<std::unique_ptr<TNode>> children;
};

namespace {

using TNode = TJetFieldRule::TNode;
using TKind = TNode::TKind;

// A value as the evaluator sees it. A cls of Null means SQL NULL, whether it comes from a constant
// or from an empty column.
struct TValueOf {
    TClass cls = TClass::Null;
    double number = 0;
    std::string text;
};

// Recursive descent with one method per grammar rule. `pos_` is the next token to read, and
// `self_` is the column whose rule this is, or negative for a rule of the whole table.
class TParser
{
public:
    TParser(std::vector<TToken> tokens, const std::vector<TJetRuleColumn>& columns, int self)
        : tokens_(std::move(tokens)), columns_(columns), self_(self)
    {
    }

    // The whole text must be used up, so a trailing word such as "x > 1 y" fails on y.
    std::unique_ptr<TNode> Rule()
    {
        auto node = Or();
        if (Peek().kind != TTok::End)
            Fail(Peek());
        return node;
    }

private:
    // The index is clamped to the last token, which is End, so reading ahead never leaves the
    // vector.
    const TToken& Peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    bool IsWord(const TToken& t, const char* word) const
    {
        return t.kind == TTok::Name && !t.bracketed && SameWord(t.text, word);
    }
    bool IsSymbol(const TToken& t, const char* s) const { return t.kind == TTok::Symbol && t.text == s; }
    // The address arithmetic needs `t` to be an element of tokens_. Every call passes a Peek
    // result, which always is. A name followed by ( is reported as a function call.
    [[noreturn]] void Fail(const TToken& t) const
    {
        if (t.kind == TTok::End)
            throw TUnsupported{"it ends too early"};
        const std::size_t at = std::size_t(&t - tokens_.data());
        if (t.kind == TTok::Name && at + 1 < tokens_.size() && IsSymbol(tokens_[at + 1], "("))
            throw TUnsupported{"it calls the function " + t.text + "()"};
        throw TUnsupported{"it uses '" + t.text + "'"};
    }
    void Expect(const char* symbol)
    {
        if (!IsSymbol(Peek(), symbol))
            Fail(Peek());
        ++pos_;
    }
    static std::unique_ptr<TNode> Make(TKind kind)
    {
        auto n = std::make_unique<TNode>();
        n->kind = kind;
        return n;
    }

    // Left-associative. "a Or b Or c" builds Or(Or(a, b), c), and And binds tighter because Or
    // parses its operands with And.
    std::unique_ptr<TNode> Or()
    {
        auto left = And();
        while (IsWord(Peek(), "Or")) {
            ++pos_;
            auto n = Make(TKind::Or);
            n->children.push_back(std::move(left));
            n->children.push_back(And());
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<TNode> And()
    {
        auto left = Not();
        while (IsWord(Peek(), "And")) {
            ++pos_;
            auto n = Make(TKind::And);
            n->children.push_back(std::move(left));
            n->children.push_back(Not());
            left = std::move(n);
        }
        return left;
    }
    std::unique_ptr<TNode> Not()
    {
        if (IsWord(Peek(), "Not")) { // "Not Like ..." without a left side is the same as Not (... Like ...)
            ++pos_;
            auto n = Make(TKind::Not);
            n->children.push_back(Not());
            return n;
        }
        return Predicate();
    }
    // True when the token `ahead` starts a tail.
    bool StartsTail(std::size_t ahead) const
    {
        const TToken& t = Peek(ahead);
        if (t.kind == TTok::Symbol)
            return t.text == "=" || t.text == "<>" || t.text == "<" || t.text == "<=" || t.text == ">" || t.text == ">=";
        if (IsWord(t, "Not"))
            return IsWord(Peek(ahead + 1), "Between") || IsWord(Peek(ahead + 1), "In") ||
                   IsWord(Peek(ahead + 1), "Like");
        return IsWord(t, "Between") || IsWord(t, "In") || IsWord(t, "Like") || IsWord(t, "Is");
    }
    // A rule of the whole table (self_ < 0) has no implied column, so a bare ">5" is refused
    // there.
    std::unique_ptr<TNode> SelfColumn()
    {
        if (self_ < 0)
            throw TUnsupported{"a comparison in it has no left side"};
        auto n = Make(TKind::Column);
        n->column = self_;
        n->valueClass = ClassOf(columns_[std::size_t(self_)].type);
        return n;
    }
    std::unique_ptr<TNode> Predicate()
    {
        if (IsSymbol(Peek(), "(")) {
            ++pos_;
            auto inner = Or();
            Expect(")");
            // A parenthesised group is a whole condition, so "(x) = 1" is refused instead of being
            // compared.
            if (StartsTail(0))
                Fail(Peek());
            return inner;
        }
        // In a column rule, ">5" has no operand before the tail, and the column itself becomes the
        // left side.
        std::unique_ptr<TNode> left = StartsTail(0) ? SelfColumn() : Operand();
        if (StartsTail(0))
            return Tail(std::move(left));
        // In a column rule, a bare constant means equality. The rule "5" becomes [column] = 5, and
        // Check applies to it.
        if (left->kind == TKind::Const && self_ >= 0) {
            auto n = Make(TKind::Compare);
            n->op.assign(1, '=');
            n->children.push_back(SelfColumn());
            n->children.push_back(std::move(left));
            Check(*n->children[0], *n->children[1]);
            return n;
        }
        // When another token follows the value, the message names that token. Otherwise the value
        // ends the condition without a tail.
        if (Peek().kind != TTok::End && !IsWord(Peek(), "And") && !IsWord(Peek(), "Or") && !IsSymbol(Peek(), ")"))
            Fail(Peek());
        throw TUnsupported{"a value stands in it where a condition belongs"};
    }
    // `negate` can only be set before Between, In or Like, because StartsTail accepts Not only
    // there.
    std::unique_ptr<TNode> Tail(std::unique_ptr<TNode> left)
    {
        bool negate = false;
        if (IsWord(Peek(), "Not")) {
            negate = true;
            ++pos_;
        }
        // `t` refers into tokens_, which never changes after construction, so the reference stays
        // valid after ++pos_.
        const TToken& t = Peek();
        ++pos_;
        if (t.kind == TTok::Symbol) {
            auto n = Make(TKind::Compare);
            n->op = t.text;
            n->children.push_back(std::move(left));
            n->children.push_back(Operand());
            Check(*n->children[0], *n->children[1]);
            return n;
        }
        if (IsWord(t, "Is")) {
            auto n = Make(TKind::IsNull);
            if (IsWord(Peek(), "Not")) {
                n->negate = true;
                ++pos_;
            }
            if (!IsWord(Peek(), "Null"))
                Fail(Peek());
            ++pos_;
            n->children.push_back(std::move(left));
            return n;
        }
        // The And inside "Between 1 And 5" is consumed here, so And() never sees it. "x Between 1
        // And 5 And y" is Between followed by And y.
        if (IsWord(t, "Between")) {
            auto n = Make(TKind::Between);
            n->negate = negate;
            n->children.push_back(std::move(left));
            n->children.push_back(Operand());
            if (!IsWord(Peek(), "And"))
                Fail(Peek());
            ++pos_;
            n->children.push_back(Operand());
            // Both bounds are checked against the value. Check may turn a text bound like "3" into
            // the number 3.
            Check(*n->children[0], *n->children[1]);
            Check(*n->children[0], *n->children[2]);
            return n;
        }
        if (IsWord(t, "In")) {
            auto n = Make(TKind::In);
            n->negate = negate;
            n->children.push_back(std::move(left));
            Expect("(");
            while (true) {
                n->children.push_back(Operand());
                // Each item is checked against the value on its own, so a number and a text can
                // never share one In list.
                Check(*n->children[0], *n->children.back());
                if (!IsSymbol(Peek(), ","))
                    break;
                ++pos_;
            }
            Expect(")");
            return n;
        }
        // Like
        auto n = Make(TKind::Like);
        n->negate = negate;
        auto pattern = Operand();
        // The pattern must be a literal text, because it is converted and checked once, here,
        // rather than at each evaluation.
        if (pattern->kind != TKind::Const || pattern->valueClass != TClass::Text)
            throw TUnsupported{"Like in it is not followed by a text"};
        // A Null left side is allowed, and it only makes the condition unknown at evaluation.
        if (left->valueClass != TClass::Text && left->valueClass != TClass::Null)
            throw TUnsupported{"it uses Like on a value that is not a text"};
        n->pattern.text = Utf16(pattern->text);
        if (!TPattern::Valid(n->pattern.text))
            throw TUnsupported{"the pattern \"" + pattern->text + "\" has an unclosed ["};
        n->children.push_back(std::move(left));
        return n;
    }
    // Reads one value token, or two for a sign followed by a number. A name becomes a Column node,
    // and anything else fails.
    std::unique_ptr<TNode> Operand()
    {
        const TToken& t = Peek();
        auto n = Make(TKind::Const);
        const auto number = [&](double v) {
            n->valueClass = TClass::Number;
            n->number = v;
        };
        if (t.kind == TTok::Number || t.kind == TTok::Date) {
            number(t.number);
        } else if (t.kind == TTok::Text) {
            n->valueClass = TClass::Text;
            n->text = t.text;
        } else if (t.kind == TTok::Symbol && (t.text == "-" || t.text == "+") && Peek(1).kind == TTok::Number) {
            number(t.text == "-" ? -Peek(1).number : Peek(1).number);
            ++pos_;
        } else if (IsWord(t, "True") || IsWord(t, "Yes") || IsWord(t, "On")) {
            // True, Yes and On become -1, the value that Value gives yes/no columns, so that they
            // compare equal.
            number(-1);
        } else if (IsWord(t, "False") || IsWord(t, "No") || IsWord(t, "Off")) {
            number(0);
        } else if (IsWord(t, "Null")) {
        } else if (t.kind == TTok::Name && !IsSymbol(Peek(1), "(") && !IsSymbol(Peek(1), ".") &&
                   !IsSymbol(Peek(1), "!") && (t.bracketed || !IsKeyword(t.text))) {
            int found = -1;
            // Column names are matched with SameJetName. An unknown name is refused rather than
            // read as null.
            for (std::size_t c = 0; c < columns_.size(); ++c)
                if (SameJetName(columns_[c].name, t.text))
                    found = int(c);
            if (found < 0)
                throw TUnsupported{"it names " + t.text + ", which is no column of the table"};
            // A column's rule may only mention its own column.
            if (self_ >= 0 && found != self_)
                throw TUnsupported{"it names another column, " + t.text};
            n->kind = TKind::Column;
            n->column = found;
            n->valueClass = ClassOf(columns_[std::size_t(found)].type);
        } else {
            Fail(t);
        }
        ++pos_;
        return n;
    }
    // Xor, Eqv, Imp and Mod are listed so that these unsupported operators are reported as uses
    // instead of being looked up as columns.
    static bool IsKeyword(std::string_view w)
    {
        for (const char* k : {"And", "Or", "Not", "Between", "In", "Like", "Is", "Null", "Xor", "Eqv", "Imp", "Mod"})
            if (SameWord(w, k))
                return true;
        return false;
    }
    // Both sides of a comparison must be of one kind: a text constant that
    // reads as a number becomes one next to a number.
    void Check(TNode& a, TNode& b) const
    {
        for (TNode* side : {&a, &b}) {
            TNode& other = side == &a ? b : a;
            // Example: in "[Qty] > '5'" the text '5' becomes the number 5, while '5a' is refused.
            // Only constants are converted; text columns are left alone.
            if (side->kind == TKind::Const && side->valueClass == TClass::Text && other.valueClass == TClass::Number) {
                double v = 0;
                const auto r = std::from_chars(side->text.data(), side->text.data() + side->text.size(), v);
                if (r.ec != std::errc() || r.ptr != side->text.data() + side->text.size())
                    throw TUnsupported{"it compares a number with the text \"" + side->text + "\""};
                side->valueClass = TClass::Number;
                side->number = v;
            }
        }
        // Other covers column types that ClassOf has no order for.
        if (a.valueClass == TClass::Other || b.valueClass == TClass::Other)
            throw TUnsupported{"it compares values of a type that has no order here"};
        // Null compares with anything and only makes the result unknown at evaluation. Number with
        // text is refused.
        if (a.valueClass != TClass::Null && b.valueClass != TClass::Null && a.valueClass != b.valueClass)
            throw TUnsupported{"it compares a text with a number"};
    }

    std::vector<TToken> tokens_;
    std::size_t pos_ = 0;
    const std::vector<TJetRuleColumn>& columns_;
    int self_;
};

// True only for ASCII letters, digits and spaces, the texts whose order is taken as a plain
// case-insensitive comparison. An empty text is Simple.
bool Simple(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Negative, zero or positive as Access orders the two texts (see the top).
int CompareTexts(const std::string& a, const std::string& b, TJetVersion version)
{
    // Example: "abc" against "ABD" folds to "abc" and "abd", and the result is negative.
    if (Simple(a) && Simple(b)) {
        std::u16string x = Utf16(a), y = Utf16(b);
        std::transform(x.begin(), x.end(), x.begin(), Fold);
        std::transform(y.begin(), y.end(), y.begin(), Fold);
        return x.compare(y);
    }
    char16_t refused = 0;
    const auto ka = JetTextKey(Utf16(a), version, refused);
    // The second key is built only when the first one succeeded. A nullopt from either means a
    // character without a known sort code.
    const auto kb = ka ? JetTextKey(Utf16(b), version, refused) : std::nullopt;
    if (!ka || !kb)
        throw EDatabaseError(FormatMessage("The texts '%s' and '%s' cannot be compared for a validation rule: the "
                                           "order of one of their characters in the file's sort order is not known.",
                                           {a, b}));
    // The comparison gives -1 when a's key orders first, 0 for equal keys, and 1 otherwise.
    return std::lexicographical_compare(ka->begin(), ka->end(), kb->begin(), kb->end()) ? -1 : *ka == *kb ? 0 : 1;
}

using TTruth = std::optional<bool>;

// Evaluates a parsed tree against one record with three-valued logic, where a nullopt TTruth means
// unknown. Column values are read from `record_` by column index.
class TEvaluator
{
public:
    TEvaluator(const std::vector<TJetRuleColumn>& columns, const std::vector<TValue>& record, TJetVersion version)
        : columns_(columns), record_(record), version_(version)
    {
    }

    TTruth Truth(const TNode& n) const
    {
        switch (n.kind) {
        case TKind::And: {
            // Both sides are always evaluated, so an error thrown by either side (such as a bad
            // value) surfaces even when the other side decides the result.
            const TTruth a = Truth(*n.children[0]), b = Truth(*n.children[1]);
            // A false side decides the result: NULL > 5 And 1 = 2 is false, while NULL > 5 And 1 =
            // 1 is unknown.
            if (a == false || b == false)
                return false;
            return a && b ? TTruth(true) : std::nullopt;
        }
        case TKind::Or: {
            const TTruth a = Truth(*n.children[0]), b = Truth(*n.children[1]);
            if (a == true || b == true)
                return true;
            // A true side decides the result. Otherwise the Or is false only when both sides are
            // known to be false.
            return a && b ? TTruth(false) : std::nullopt;
        }
        case TKind::Not: {
            const TTruth a = Truth(*n.children[0]);
            return a ? TTruth(!*a) : std::nullopt;
        }
        // The IsNull test is never unknown: a NULL column gives true for Is Null and false for Is
        // Not Null.
        case TKind::IsNull: return (Value(*n.children[0]).cls == TClass::Null) != n.negate;
        case TKind::Compare: return Compare(n.op, Value(*n.children[0]), Value(*n.children[1]));
        case TKind::Between: {
            const TValueOf x = Value(*n.children[0]);
            const TTruth low = Compare(">=", x, Value(*n.children[1])), high = Compare("<=", x, Value(*n.children[2]));
            // The bounds combine as an And would. A NULL bound leaves the result unknown unless
            // the other bound already fails.
            TTruth in = low == false || high == false ? TTruth(false) : low && high ? TTruth(true) : std::nullopt;
            return in ? TTruth(*in != n.negate) : std::nullopt;
        }
        case TKind::In: {
            const TValueOf x = Value(*n.children[0]);
            bool found = false, unknown = false;
            // The loop stops at the first equal item. With x = 2, the list (1, Null) is unknown,
            // so Not In is unknown too; with x = 1 the same list gives true.
            for (std::size_t k = 1; k < n.children.size() && !found; ++k) {
                const TTruth eq = Compare("=", x, Value(*n.children[k]));
                found = eq == true;
                unknown = unknown || !eq;
            }
            if (!found && unknown)
                return std::nullopt;
            return found != n.negate;
        }
        case TKind::Like: {
            const TValueOf x = Value(*n.children[0]);
            if (x.cls == TClass::Null)
                return std::nullopt;
            // The column text is converted to UTF-16 on each evaluation, and Matches folds case on
            // both sides.
            return n.pattern.Matches(Utf16(x.text)) != n.negate;
        }
        default:
            return std::nullopt; // not reached: the parser puts conditions only where truth is asked
        }
    }

private:
    // Any NULL operand gives unknown. Check has already ensured that both operands are texts or
    // both are numbers.
    TTruth Compare(const std::string& op, const TValueOf& a, const TValueOf& b) const
    {
        if (a.cls == TClass::Null || b.cls == TClass::Null)
            return std::nullopt;
        const int c = a.cls == TClass::Text ? CompareTexts(a.text, b.text, version_)
                                            : (a.number < b.number ? -1 : a.number > b.number ? 1 : 0);
        if (op == "=") return c == 0;
        if (op == "<>") return c != 0;
        if (op == "<") return c < 0;
        if (op == "<=") return c <= 0;
        if (op == ">") return c > 0;
        // Only >= is left over: the tokenizer's comparison symbols and the literal operators used
        // by Between and In are all tested above.
        return c >= 0;
    }

    // Const nodes are copied as parsed. Column values are converted to the class the parser gave
    // the column, and a value of the wrong kind throws EDatabaseError that names the column.
    TValueOf Value(const TNode& n) const
    {
        TValueOf out;
        if (n.kind == TKind::Const) {
            out.cls = n.valueClass;
            out.number = n.number;
            out.text = n.text;
            return out;
        }
        const TJetRuleColumn& column = columns_[std::size_t(n.column)];
        const TValue& v = record_[std::size_t(n.column)];
        if (v.IsNull())
            return out;
        out.cls = n.valueClass;
        const auto refuse = [&](const char* what) {
            throw EDatabaseError(FormatMessage("The value for '%s' is not %s.", {column.name, what}));
        };
        if (n.valueClass == TClass::Text) {
            if (v.Kind() != TValueKind::Text)
                refuse("a text");
            out.text = std::string(v.AsBytes());
        } else if (column.type == kJetDateTime) {
            const std::optional<double> days = v.Kind() == TValueKind::Text ? JetDateDays(v.AsBytes()) : std::nullopt;
            if (!days)
                refuse("a date");
            out.number = *days;
        } else if (v.Kind() == TValueKind::Integer) {
            out.number = double(v.AsInteger());
        } else if (v.Kind() == TValueKind::Float) {
            // A single-precision column's value is rounded through float, so a stored 0.1 compares
            // as the single would hold it.
            out.number = column.type == kJetFloat ? double(float(v.AsFloat())) : v.AsFloat();
        } else if (v.Kind() == TValueKind::Text) {
            const std::string_view t = v.AsBytes();
            const auto r = std::from_chars(t.data(), t.data() + t.size(), out.number);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size())
                refuse("a number");
        } else {
            refuse("a number");
        }
        // Any nonzero yes/no value becomes -1. With a stored 1, "= True" holds.
        if (column.type == kJetBool)
            out.number = out.number != 0 ? -1 : 0; // Access's True is -1
        return out;
    }

    const std::vector<TJetRuleColumn>& columns_;
    const std::vector<TValue>& record_;
    TJetVersion version_;
};

} // namespace

TJetFieldRule::TJetFieldRule(std::string_view text, const std::vector<TJetRuleColumn>& columns, int self,
                             TJetVersion version)
    : columns_(columns), version_(version)
{
    // Unsupported rules leave root_ empty and set unsupported_. Evaluate dereferences root_, so it
    // needs a rule that parsed.
    try {
        root_ = TParser(Tokenize(text), columns_, self).Rule();
    } catch (const TUnsupported& e) {
        unsupported_ = e.why;
        root_.reset();
    }
}

TJetFieldRule::~TJetFieldRule() = default;
TJetFieldRule::TJetFieldRule(TJetFieldRule&&) noexcept = default;

std::optional<bool> TJetFieldRule::Evaluate(const std::vector<TValue>& record) const
{
    return TEvaluator(columns_, record, version_).Truth(*root_);
}

// Reads a text that consists of exactly one constant: a number (signed or not), a quoted text, a
// #date#, or one of the six yes/no words. `text` keeps its source spelling, without quotes for
// texts.
std::optional<TJetConstant> JetRuleConstant(std::string_view text)
{
    std::vector<TToken> t;
    try {
        t = Tokenize(text);
    } catch (const TUnsupported&) {
        return std::nullopt;
    }
    TJetConstant c;
    // `used` counts the tokens the constant takes. "-5" is Symbol, Number and End, so three tokens
    // with used = 2.
    std::size_t used = 1;
    if (t[0].kind == TTok::Number) {
        c.number = t[0].number;
        c.text = t[0].text;
    } else if (t[0].kind == TTok::Symbol && (t[0].text == "-" || t[0].text == "+") && t.size() > 1 &&
               t[1].kind == TTok::Number) {
        c.number = t[0].text == "-" ? -t[1].number : t[1].number;
        // The sign is kept in `text`, so "-5" keeps its source form for display.
        c.text = t[0].text == "-" ? "-" + t[1].text : t[1].text;
        used = 2;
    } else if (t[0].kind == TTok::Text) {
        c.kind = TJetConstant::Kind::Text;
        c.text = t[0].text;
    } else if (t[0].kind == TTok::Date) {
        c.kind = TJetConstant::Kind::Date;
        c.number = t[0].number;
        c.text = t[0].text;
    } else if (t[0].kind == TTok::Name && !t[0].bracketed) {
        c.kind = TJetConstant::Kind::Boolean;
        if (SameWord(t[0].text, "True") || SameWord(t[0].text, "Yes") || SameWord(t[0].text, "On"))
            c.number = -1;
        else if (!(SameWord(t[0].text, "False") || SameWord(t[0].text, "No") || SameWord(t[0].text, "Off")))
            return std::nullopt;
        c.text = t[0].text;
    } else {
        return std::nullopt;
    }
    if (t.size() != used + 1) // the End token follows
        return std::nullopt;
    return c;
}
