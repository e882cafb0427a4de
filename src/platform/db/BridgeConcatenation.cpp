// Concatenation. SQLite's || binds tighter than any other binary operator, so its operands are
// single terms: a literal, a parameter, a name, a call, a parenthesised expression or a CASE, with
// an optional sign. Each part that may be NULL becomes ifnull(part, ''), and a chain that may come
// out empty is wrapped in nullif(chain, ''): Oracle's result in both cases. A chain with a part we
// cannot delimit is left as written.

#include "platform/db/BridgeRewriter.h"

#include <algorithm>

namespace db::bridge {

// Words that never end or start a term; before "(" they are no function name either.
const std::initializer_list<const char *> kExpressionKeywords = {
    "SELECT",  "FROM",  "WHERE",   "AND",    "OR",     "NOT",       "IN",    "EXISTS",   "ON",     "WHEN",
    "THEN",    "ELSE",  "BY",      "HAVING", "VALUES", "JOIN",      "AS",    "DISTINCT", "ALL",    "ANY",
    "SOME",    "LIKE",  "BETWEEN", "IS",     "UNION",  "INTERSECT", "MINUS", "EXCEPT",   "RETURN", "SET",
    "INTO",    "USING", "WITH",    "PRIOR",  "ESCAPE", "RETURNING", "OVER",  "WITHIN",   "TABLE",  "LATERAL",
    "GROUP",   "ORDER", "UNIQUE",  "ASC",    "DESC",   "NULLS",     "FOR",   "CONNECT",  "START",  "BEGIN",
    "DEFAULT", "CHECK", "KEEP",    "CASE",   "END"};

bool Rewriter::functionNameAt(int k) const
{
    return has(k) &&
           (at(k).type == Type::QuotedIdentifier || (at(k).isWord() && !at(k).isAny(kExpressionKeywords)));
}

bool Rewriter::endsOperand(int k) const
{
    if (!has(k)) return false;
    switch (at(k).type) {
    case Type::RightParen:
    case Type::String:
    case Type::Number:
    case Type::Parameter:
    case Type::QuotedIdentifier:
        return true;
    case Type::Word:
        return at(k).is("END") || !at(k).isAny(kExpressionKeywords);
    default:
        return false;
    }
}

int Rewriter::chainStartAny(int k) const
{
    while (typeAt(k - 1, Type::Dot) && has(k - 2) &&
           (at(k - 2).isWord() || at(k - 2).type == Type::QuotedIdentifier))
        k -= 2;
    return k;
}

int Rewriter::chainEndAny(int k) const
{
    while (typeAt(k + 1, Type::Dot) && has(k + 2) &&
           (at(k + 2).isWord() || at(k + 2).type == Type::QuotedIdentifier))
        k += 2;
    return k;
}

// The last significant index of the term that starts at `k`, or -1.
int Rewriter::operandEnd(int k) const
{
    if (has(k) && (at(k).isOperator("-") || at(k).isOperator("+"))) ++k;
    if (!has(k)) return -1;
    const Token &token = at(k);
    switch (token.type) {
    case Type::LeftParen:
        return m_partner[size_t(k)];
    case Type::String:
    case Type::Number:
    case Type::Parameter:
        return k;
    case Type::Word:
        if (token.is("CASE")) return m_partner[size_t(k)];
        if (token.is("DATE") && typeAt(k + 1, Type::String)) return k + 1;
        if (token.isAny(kExpressionKeywords)) return -1;
        [[fallthrough]];
    case Type::QuotedIdentifier: {
        int end = chainEndAny(k);
        if (typeAt(end + 1, Type::LeftParen) && !outerJoinMarker(end + 1)) {
            end = m_partner[size_t(end + 1)];
            if (end >= 0 && wordAt(end + 1, "OVER") && typeAt(end + 2, Type::LeftParen))
                end = m_partner[size_t(end + 2)];
        }
        return end;
    }
    default:
        return -1;
    }
}

// The first significant index of the term that ends at `k`, or -1.
int Rewriter::operandStart(int k) const
{
    if (!has(k)) return -1;
    int start = -1;
    const Token &token = at(k);
    switch (token.type) {
    case Type::RightParen: {
        const int open = m_partner[size_t(k)];
        if (open < 0) return -1;
        start = open;
        if (wordAt(open - 1, "OVER") && typeAt(open - 2, Type::RightParen)) {
            // an analytic call: f(x) OVER (...)
            const int call = m_partner[size_t(open - 2)];
            if (call < 0 || !functionNameAt(call - 1)) return -1;
            start = chainStartAny(call - 1);
        } else if (functionNameAt(open - 1)) {
            start = chainStartAny(open - 1);
        }
        break;
    }
    case Type::String:
        start = wordAt(k - 1, "DATE") && !typeAt(k - 2, Type::Dot) ? k - 1 : k;
        break;
    case Type::Number:
    case Type::Parameter:
        start = k;
        break;
    case Type::Word:
        if (token.is("END")) {
            start = m_partner[size_t(k)];
            if (start < 0) return -1;
            break;
        }
        if (token.isAny(kExpressionKeywords)) return -1;
        [[fallthrough]];
    case Type::QuotedIdentifier:
        start = chainStartAny(k);
        break;
    default:
        return -1;
    }
    // a sign that is no binary operator belongs to the term
    if (has(start - 1) && (at(start - 1).isOperator("-") || at(start - 1).isOperator("+")) &&
        !endsOperand(start - 2))
        --start;
    return start;
}

// A literal that can be neither NULL nor empty: a number or a string with characters.
bool Rewriter::neverNullOrEmpty(int from, int to) const
{
    if (from + 1 == to && (at(from).isOperator("-") || at(from).isOperator("+"))) ++from;
    return from == to &&
           (at(from).type == Type::Number || (at(from).type == Type::String && at(from).text.size() > 2));
}

void Rewriter::rewriteConcatenations(int from)
{
    std::vector<bool> seen(size_t(count()), false);
    for (int k = from; k < count(); ++k) {
        if (!at(k).isOperator("||") || seen[size_t(k)]) continue;
        std::vector<std::pair<int, int>> parts;
        const int start = operandStart(k - 1);
        bool readable = start >= from;
        if (readable) parts.emplace_back(start, k - 1);
        for (int op = k; has(op) && at(op).isOperator("||");) {
            seen[size_t(op)] = true;
            const int end = operandEnd(op + 1);
            if (end < 0) {
                readable = false;
                break;
            }
            parts.emplace_back(op + 1, end);
            op = end + 1;
        }
        if (!readable) continue;
        const bool mayBeEmpty =
            std::none_of(parts.begin(), parts.end(), [&](const std::pair<int, int> &part) {
                return neverNullOrEmpty(part.first, part.second);
            });
        static const QString kClose = QStringLiteral(", '')");
        if (!sqlite()) {
            // concat() skips NULL arguments and takes any type; a bare parameter has no type of its
            // own there, so it is read as text.
            edit(start).prefix += mayBeEmpty ? QStringLiteral("nullif(pg_catalog.concat(")
                                             : QStringLiteral("pg_catalog.concat(");
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto [first, last] = parts[i];
                if (i > 0) edit(first - 1).out = QStringLiteral(",");
                if (first == last && at(first).type == Type::Parameter) {
                    edit(first).prefix += QStringLiteral("CAST(");
                    edit(last).suffix += QStringLiteral(" AS text)");
                }
            }
            edit(parts.back().second).suffix +=
                mayBeEmpty ? QStringLiteral(")") + kClose : QStringLiteral(")");
            continue;
        }
        if (mayBeEmpty) edit(start).prefix += QStringLiteral("nullif(");
        for (const auto &[first, last] : parts) {
            if (neverNullOrEmpty(first, last)) continue;
            edit(first).prefix += QStringLiteral("ifnull(");
            edit(last).suffix += kClose;
        }
        if (mayBeEmpty) edit(parts.back().second).suffix += kClose;
    }
}

} // namespace db::bridge
