#include "platform/db/SqlColumnHints.h"

namespace db::sql {

namespace {

using Type = Token::Type;

using TokenRefs = std::vector<const Token *>;

// Index of the parenthesis closing the one at `open`, or -1.
int matchingParen(const TokenRefs &tokens, int open)
{
    int depth = 0;
    for (int i = open; i < int(tokens.size()); ++i) {
        if (tokens[i]->type == Type::LeftParen)
            ++depth;
        else if (tokens[i]->type == Type::RightParen && --depth == 0)
            return i;
    }
    return -1;
}

std::vector<TokenRefs> splitAtCommas(const TokenRefs &tokens, int from, int to)
{
    std::vector<TokenRefs> parts(1);
    int depth = 0;
    for (int i = from; i < to; ++i) {
        const Token *token = tokens[i];
        if (token->type == Type::LeftParen)
            ++depth;
        else if (token->type == Type::RightParen)
            --depth;
        if (depth == 0 && token->type == Type::Comma)
            parts.emplace_back();
        else
            parts.back().push_back(token);
    }
    return parts;
}

ColumnHint hintOfExpression(const TokenRefs &expr)
{
    const int n = int(expr.size());
    if (n == 0) return {};
    if (n == 1) {
        if (expr[0]->is("SYSDATE")) return {ColumnType::DateTime, 0};
        if (expr[0]->type == Type::String) return {ColumnType::String, int(expr[0]->stringValue().size())};
        if (expr[0]->type == Type::Number) return {ColumnType::Float, 0};
        return {};
    }
    if (n == 2 && expr[1]->type == Type::Number && (expr[0]->isOperator("-") || expr[0]->isOperator("+")))
        return {ColumnType::Float, 0};
    // date +/- days is still a date
    if (n >= 3 && expr[n - 1]->type == Type::Number &&
        (expr[n - 2]->isOperator("-") || expr[n - 2]->isOperator("+"))) {
        const ColumnHint left = hintOfExpression(TokenRefs(expr.begin(), expr.end() - 2));
        return left.type == ColumnType::DateTime ? left : ColumnHint{};
    }
    if (expr[0]->isWord() && expr[1]->type == Type::LeftParen && matchingParen(expr, 1) == n - 1) {
        const QString name = expr[0]->text.toUpper();
        if (name == QLatin1String("TO_DATE") || name == QLatin1String("ADD_MONTHS") ||
            name == QLatin1String("LAST_DAY"))
            return {ColumnType::DateTime, 0};
        if (name == QLatin1String("TRUNC") && n > 2 && expr[2]->is("SYSDATE"))
            return {ColumnType::DateTime, 0};
        if (name == QLatin1String("TO_CHAR")) return {ColumnType::String, 0};
        if (name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) {
            const auto args = splitAtCommas(expr, 2, n - 1);
            if (args.size() >= 2 && args[1].size() == 1 && args[1][0]->type == Type::Number)
                return {ColumnType::String, args[1][0]->text.toInt()};
            return {ColumnType::String, 0};
        }
    }
    return {};
}

QVector<ColumnHint> hintsOfSelect(const TokenRefs &sig)
{
    int depth = 0;
    int start = -1;
    for (int i = 0; i < int(sig.size()); ++i) {
        if (sig[i]->type == Type::LeftParen)
            ++depth;
        else if (sig[i]->type == Type::RightParen)
            --depth;
        else if (depth == 0 && sig[i]->is("SELECT")) {
            start = i + 1;
            break;
        }
    }
    if (start < 0) return {};
    while (start < int(sig.size()) && sig[start]->isAny({"DISTINCT", "UNIQUE", "ALL"}))
        ++start;
    int end = start;
    depth = 0;
    for (; end < int(sig.size()); ++end) {
        const Token *token = sig[end];
        if (token->type == Type::LeftParen)
            ++depth;
        else if (token->type == Type::RightParen)
            --depth;
        if (depth < 0 || (depth == 0 && (token->isAny({"FROM", "INTO", "UNION", "INTERSECT", "MINUS"}) ||
                                         token->type == Type::Semicolon)))
            break;
    }

    const std::vector<TokenRefs> items = splitAtCommas(sig, start, end);
    // SELECT * FROM (the real statement): a search dialog wraps a caller's statement so
    if (items.size() == 1 && items[0].size() == 1 && items[0][0]->isOperator("*") &&
        end + 1 < int(sig.size()) && sig[end]->is("FROM") && sig[end + 1]->type == Type::LeftParen) {
        const int close = matchingParen(sig, end + 1);
        if (close > 0) return hintsOfSelect(TokenRefs(sig.begin() + end + 2, sig.begin() + close));
    }

    QVector<ColumnHint> hints;
    for (TokenRefs item : items) {
        const int n = int(item.size());
        if (n == 0 || item.back()->isOperator("*")) break; // a star expands to columns we cannot count here
        // strip the alias: "expr alias", "expr AS alias", "expr "Alias""
        if (n >= 2 && (item[n - 1]->isWord() || item[n - 1]->type == Type::QuotedIdentifier) &&
            !item[n - 1]->is("END") && item[n - 2]->type != Type::Dot &&
            item[n - 2]->type != Type::Operator && item[n - 2]->type != Type::LeftParen) {
            item.pop_back();
            if (item.back()->is("AS")) item.pop_back();
        }
        hints.append(hintOfExpression(item));
    }
    return hints;
}

} // namespace

QVector<ColumnHint> columnHints(const Tokens &tokens)
{
    TokenRefs sig;
    for (const Token &token : tokens) {
        if (!token.isTrivia()) sig.push_back(&token);
    }
    return hintsOfSelect(sig);
}

} // namespace db::sql
