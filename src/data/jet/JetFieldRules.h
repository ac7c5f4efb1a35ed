#pragma once
// Validation rules as Access files keep them, parsed and evaluated on a
// record before it is written.
//
// The forms understood: comparisons (=, <>, <, <=, >, >=) with constants
// (numbers, "texts" or 'texts', #dates#, True/False/Yes/No, Null),
// Between ... And ..., In (...), Like "pattern" (*, ?, #, [abc], [!abc],
// [a-z]), Is Null and Is Not Null, each also with Not before the operator,
// joined with And, Or, Not and parentheses. A column's rule may leave out
// the left side ("> 0", "Between 1 And 9", "Like 'A*'") or be a bare
// constant ("'A' Or 'B'"): it applies to the column. A table's rule names
// columns, in [brackets] or bare. Texts compare without regard to case.
// NULL follows three-valued logic; a rule that comes out NULL passes, as
// only False refuses. Anything else (functions, arithmetic, other
// operators, a text compared with a number) is not guessed: the rule is
// marked unsupported and the writes it governs are refused.

#include "JetFormat.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A column as a rule sees it.
struct TJetRuleColumn {
    std::string name;
    std::uint8_t type = 0; // TJetColumnType
};

class TJetFieldRule
{
public:
    // Parses `text` for a table of `columns`. `self` is the index of the
    // column whose rule it is (only it may be named; its left side may be
    // left out), or -1 for the table's rule.
    TJetFieldRule(std::string_view text, const std::vector<TJetRuleColumn>& columns, int self,
                  TJetVersion version = TJetVersion::Jet4);
    ~TJetFieldRule();
    TJetFieldRule(TJetFieldRule&&) noexcept;

    // Empty when the rule was understood; else why not, as a sentence part
    // ("it calls the function Date").
    const std::string& Unsupported() const { return unsupported_; }

    // REQUIRES: Unsupported() is empty. True, False, or nothing (NULL) for
    // a record (one value per column, as the engine reads and writes them:
    // numbers, yes/no as 0 or 1, dates, currency and decimals as text).
    // Throws EDatabaseError when a value cannot be compared as the rule
    // asks (a text whose order the file's sort order does not give here).
    std::optional<bool> Evaluate(const std::vector<TValue>& record) const;

    struct TNode;

private:
    std::unique_ptr<TNode> root_;
    std::string unsupported_;
    std::vector<TJetRuleColumn> columns_;
    TJetVersion version_;
};

// One constant as rules and default values write it.
struct TJetConstant {
    enum class Kind { Number, Text, Date, Boolean } kind = Kind::Number;
    double number = 0;  // a number; a date's days since 1899-12-30; True -1, False 0
    std::string text;   // a text's characters; a number as written, its sign included
};

// The constant `text` holds, alone: a number (with an optional sign),
// "text" or 'text', a #date#, True/False/Yes/No/On/Off. Nothing for
// anything else.
std::optional<TJetConstant> JetRuleConstant(std::string_view text);
