#include "platform/db/SqlColumnHints.h"

namespace db::sql {

namespace {

using Type = Token::Type;

// A half-open range [from, to) of significant tokens.
struct Range
{
    int from = 0;
    int to = 0;
    int size() const { return to - from; }
};

// The significant tokens of a statement with every parenthesis paired once, so that each part of
// the select list is read in one pass however deeply it nests.
class SelectList
{
public:
    explicit SelectList(const Tokens &tokens)
    {
        std::vector<int> open;
        for (const Token &token : tokens) {
            if (token.isTrivia()) continue;
            const int i = int(m_sig.size());
            m_sig.push_back(&token);
            m_match.push_back(-1);
            if (token.type == Type::LeftParen) {
                open.push_back(i);
            } else if (token.type == Type::RightParen && !open.empty()) {
                m_match[open.back()] = i;
                m_match[i] = open.back();
                open.pop_back();
            }
        }
    }

    QVector<ColumnHint> hints() const
    {
        Range range{0, int(m_sig.size())};
        // SELECT * FROM (the real statement): a search dialog wraps a caller's statement so, at
        // any depth.
        for (;;) {
            const std::vector<Range> items = selectItems(range);
            if (items.empty()) return {};
            const Range &first = items.front();
            const int end = items.back().to;
            if (items.size() == 1 && first.size() == 1 && at(first.from).isOperator("*") &&
                end + 1 < range.to && at(end).is("FROM") && at(end + 1).type == Type::LeftParen &&
                m_match[end + 1] > 0) {
                range = Range{end + 2, m_match[end + 1]};
                continue;
            }
            return hintsOf(items);
        }
    }

private:
    const Token &at(int i) const { return *m_sig[size_t(i)]; }

    // The items of the first top-level SELECT's list in `range`; none when there is no SELECT.
    std::vector<Range> selectItems(Range range) const
    {
        int start = -1;
        for (int i = range.from; i < range.to; ++i) {
            if (at(i).type == Type::LeftParen && m_match[i] > i) {
                i = m_match[i];
            } else if (at(i).is("SELECT")) {
                start = i + 1;
                break;
            }
        }
        if (start < 0) return {};
        while (start < range.to && at(start).isAny({"DISTINCT", "UNIQUE", "ALL"}))
            ++start;
        int end = start;
        for (; end < range.to; ++end) {
            const Token &token = at(end);
            if (token.type == Type::LeftParen && m_match[end] > end) {
                end = m_match[end];
                continue;
            }
            if (token.type == Type::RightParen || token.type == Type::Semicolon ||
                token.isAny({"FROM", "INTO", "UNION", "INTERSECT", "MINUS"}))
                break;
        }
        return splitAtCommas(Range{start, end});
    }

    std::vector<Range> splitAtCommas(Range range) const
    {
        std::vector<Range> parts{Range{range.from, range.from}};
        for (int i = range.from; i < range.to; ++i) {
            if (at(i).type == Type::LeftParen && m_match[i] > i) {
                i = std::min(m_match[i], range.to - 1);
            } else if (at(i).type == Type::Comma) {
                parts.back().to = i;
                parts.push_back(Range{i + 1, i + 1});
                continue;
            }
            parts.back().to = i + 1;
        }
        return parts;
    }

    QVector<ColumnHint> hintsOf(const std::vector<Range> &items) const
    {
        QVector<ColumnHint> hints;
        for (Range item : items) {
            const int n = item.size();
            if (n == 0 || at(item.to - 1).isOperator("*"))
                break; // a star expands to columns we cannot count here
            // strip the alias: "expr alias", "expr AS alias", "expr "Alias""
            const Token &last = at(item.to - 1);
            const Token &beforeLast = n >= 2 ? at(item.to - 2) : last;
            if (n >= 2 && (last.isWord() || last.type == Type::QuotedIdentifier) && !last.is("END") &&
                beforeLast.type != Type::Dot && beforeLast.type != Type::Operator &&
                beforeLast.type != Type::LeftParen) {
                --item.to;
                if (at(item.to - 1).is("AS")) --item.to;
            }
            hints.append(hintOfExpression(item));
        }
        return hints;
    }

    ColumnHint hintOfExpression(Range expr) const
    {
        // date +/- days is still a date; a sum of plain numbers says nothing
        bool shifted = false;
        while (expr.size() >= 3 && at(expr.to - 1).type == Type::Number &&
               (at(expr.to - 2).isOperator("-") || at(expr.to - 2).isOperator("+"))) {
            expr.to -= 2;
            shifted = true;
        }
        const ColumnHint hint = hintOfTerm(expr);
        // A parameter keeps its hint: the bound value tells whether it was a date.
        if (shifted)
            return hint.type == ColumnType::DateTime || !hint.parameter.isEmpty() ? hint : ColumnHint{};
        return hint;
    }

    ColumnHint hintOfTerm(Range expr) const
    {
        const int n = expr.size();
        if (n == 0) return {};
        const Token &first = at(expr.from);
        if (n == 1) {
            if (first.is("SYSDATE")) return {ColumnType::DateTime, 0};
            if (first.type == Type::String) return {ColumnType::String, int(first.stringValue().size())};
            if (first.type == Type::Number) return {ColumnType::Float, 0};
            if (first.type == Type::Parameter) return {ColumnType::Unknown, 0, first.text.mid(1).toUpper()};
            return {};
        }
        if (n == 2 && at(expr.from + 1).type == Type::Number &&
            (first.isOperator("-") || first.isOperator("+")))
            return {ColumnType::Float, 0};
        if (first.isWord() && at(expr.from + 1).type == Type::LeftParen &&
            m_match[expr.from + 1] == expr.to - 1) {
            const QString name = first.text.toUpper();
            if (name == QLatin1String("TO_DATE") || name == QLatin1String("ADD_MONTHS") ||
                name == QLatin1String("LAST_DAY"))
                return {ColumnType::DateTime, 0};
            if (name == QLatin1String("TRUNC") && n > 2 && at(expr.from + 2).is("SYSDATE"))
                return {ColumnType::DateTime, 0};
            if (name == QLatin1String("TO_CHAR")) return {ColumnType::String, 0};
            if (name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) {
                const std::vector<Range> args = splitAtCommas(Range{expr.from + 2, expr.to - 1});
                if (args.size() >= 2 && args[1].size() == 1 && at(args[1].from).type == Type::Number)
                    return {ColumnType::String, at(args[1].from).text.toInt()};
                return {ColumnType::String, 0};
            }
        }
        return {};
    }

    std::vector<const Token *> m_sig;
    std::vector<int> m_match; // the partner of each parenthesis, -1 for an unpaired one and the rest
};

} // namespace

QVector<ColumnHint> columnHints(const Tokens &tokens)
{
    return SelectList(tokens).hints();
}

} // namespace db::sql
