#pragma once

#include <initializer_list>
#include <QString>
#include <vector>

namespace db::sql {

// One lexical piece of an Oracle statement. The bridge rewrites statements token by token and
// writes every token it leaves alone back exactly as it came, whitespace and comments included.
struct Token
{
    enum class Type {
        Whitespace,
        Comment,          // /* ... */ or -- up to the end of the line
        Word,             // identifier or keyword: letters, digits, _, $, #
        QuotedIdentifier, // "..."
        String,           // '...' with '' for a quote
        Number,
        Parameter, // :name or :1
        Operator,  // || <= >= <> != := => and single characters
        LeftParen,
        RightParen,
        Comma,
        Semicolon,
        Dot,
    };

    Type type = Type::Whitespace;
    QString text;
    int position = 0; // offset in the statement

    bool isTrivia() const { return type == Type::Whitespace || type == Type::Comment; }
    bool isWord() const { return type == Type::Word; }
    // Case-insensitive comparison of a word with an upper-case keyword.
    bool is(const char *keyword) const;
    bool isAny(std::initializer_list<const char *> keywords) const;
    bool isOperator(const char *op) const { return type == Type::Operator && text == QLatin1String(op); }
    // The parameter's name without the colon.
    QString parameterName() const { return text.mid(1); }
    // The content of a string literal with its doubled quotes undone.
    QString stringValue() const;
};

using Tokens = std::vector<Token>;

// Splits a statement into tokens. Throws db::Error (carrying the statement) on an unterminated
// string, quoted identifier or comment.
Tokens tokenize(const QString &statement);

} // namespace db::sql
