// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) has no SQLite form: it becomes ltrim/rtrim/trim(s, c).
// DECODE becomes a CASE for PostgreSQL, and SQLite is given Oracle's placement of nulls in an order.

#include "platform/db/BridgeRewriter.h"

namespace db::bridge {

// The first and one past the last token of [from, to) that are neither blanks nor comments.
std::pair<int, int> withoutTrivia(const Tokens &tokens, int from, int to)
{
    while (from < to && tokens[size_t(from)].isTrivia())
        ++from;
    while (to > from && tokens[size_t(to - 1)].isTrivia())
        --to;
    return {from, to};
}

Tokens trimmedTrivia(const Tokens &tokens)
{
    const auto [from, to] = withoutTrivia(tokens, 0, int(tokens.size()));
    return Tokens(tokens.begin() + from, tokens.begin() + to);
}

namespace {

// A rewrite of one call form over a token list: every parenthesis is paired once (and the last
// FROM directly inside each noted), so that each call is rewritten in one pass over its own tokens,
// however deeply they nest.
class CallRewriter
{
public:
    explicit CallRewriter(const Tokens &in) : m_in(in), m_close(in.size(), -1), m_from(in.size(), -1)
    {
        std::vector<int> open;
        for (int j = 0; j < int(in.size()); ++j) {
            if (in[size_t(j)].type == Type::LeftParen) {
                open.push_back(j);
            } else if (open.empty()) {
                continue;
            } else if (in[size_t(j)].type == Type::RightParen) {
                m_close[size_t(open.back())] = j;
                open.pop_back();
            } else if (in[size_t(j)].is("FROM")) {
                m_from[size_t(open.back())] = j;
            }
        }
    }
    virtual ~CallRewriter() = default;

    Tokens run() const
    {
        Tokens out;
        out.reserve(m_in.size());
        copyRange(0, int(m_in.size()), out);
        return out;
    }

protected:
    virtual void copyRange(int begin, int end, Tokens &out) const = 0;

    const Tokens &m_in;
    std::vector<int> m_close; // by left parenthesis: its partner, or -1
    std::vector<int> m_from;  // by left parenthesis: the last FROM directly inside, or -1
};

// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> ltrim/rtrim/trim(s, c)
class TrimFromRewriter final : public CallRewriter
{
public:
    using CallRewriter::CallRewriter;

private:
    // Recurses once per nested TRIM: the nesting was bounded before.
    void copyRange(int begin, int end, Tokens &out) const override
    {
        for (int i = begin; i < end; ++i) {
            const Token &token = m_in[size_t(i)];
            out.push_back(token);
            if (!token.is("TRIM")) continue;
            int open = i + 1;
            while (open < end && m_in[size_t(open)].isTrivia())
                ++open;
            if (open >= end || m_in[size_t(open)].type != Type::LeftParen) continue;
            const int close = m_close[size_t(open)];
            const int from = m_from[size_t(open)];
            if (close < 0 || close >= end || from < 0) continue;
            auto characters = withoutTrivia(m_in, open + 1, from);
            QString function = QStringLiteral("trim");
            if (characters.first < characters.second) {
                const Token &first = m_in[size_t(characters.first)];
                if (first.isAny({"LEADING", "TRAILING", "BOTH"})) {
                    if (first.is("LEADING"))
                        function = QStringLiteral("ltrim");
                    else if (first.is("TRAILING"))
                        function = QStringLiteral("rtrim");
                    characters = withoutTrivia(m_in, characters.first + 1, characters.second);
                }
            }
            const auto source = withoutTrivia(m_in, from + 1, close);
            const int position = token.position;
            out.back() = Token{Type::Word, function, position};
            out.push_back(Token{Type::LeftParen, QStringLiteral("("), position});
            copyRange(source.first, source.second, out);
            if (characters.first < characters.second) {
                out.push_back(Token{Type::Comma, QStringLiteral(","), position});
                out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
                copyRange(characters.first, characters.second, out);
            }
            out.push_back(Token{Type::RightParen, QStringLiteral(")"), position});
            i = close;
        }
    }
};

} // namespace

Tokens rewriteTrimFrom(const Tokens &in)
{
    return TrimFromRewriter(in).run();
}

namespace {

// DECODE(e, s1, r1, ..., [default]) as a CASE, for PostgreSQL: orafce's DECODE wants all searches and
// all results of one type and at most eight arguments. NULL matches NULL, as in Oracle.
class DecodeRewriter final : public CallRewriter
{
public:
    using CallRewriter::CallRewriter;

private:
    void word(Tokens &out, const char *text, int position) const
    {
        out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
        out.push_back(Token{Type::Word, QString::fromLatin1(text), position});
        out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
    }
    void parenthesised(int from, int to, Tokens &out, int position) const
    {
        out.push_back(Token{Type::LeftParen, QStringLiteral("("), position});
        copyRange(from, to, out);
        out.push_back(Token{Type::RightParen, QStringLiteral(")"), position});
    }

    // Recurses once per nested DECODE: the nesting was bounded before.
    void copyRange(int begin, int end, Tokens &out) const override
    {
        for (int i = begin; i < end; ++i) {
            const Token &token = m_in[size_t(i)];
            int open = i + 1;
            while (open < end && m_in[size_t(open)].isTrivia())
                ++open;
            const bool call = token.is("DECODE") && open < end &&
                              m_in[size_t(open)].type == Type::LeftParen && m_close[size_t(open)] > open &&
                              m_close[size_t(open)] < end &&
                              !(i > 0 && m_in[size_t(i - 1)].type == Type::Dot);
            if (!call) {
                out.push_back(token);
                continue;
            }
            const int close = m_close[size_t(open)];
            std::vector<std::pair<int, int>> arguments;
            int start = open + 1;
            for (int j = open + 1; j < close; ++j) {
                if (m_in[size_t(j)].type == Type::LeftParen && m_close[size_t(j)] > j)
                    j = m_close[size_t(j)];
                else if (m_in[size_t(j)].type == Type::Comma) {
                    arguments.push_back(withoutTrivia(m_in, start, j));
                    start = j + 1;
                }
            }
            arguments.push_back(withoutTrivia(m_in, start, close));
            if (arguments.size() < 3) {
                // Oracle's own error: too few arguments
                for (int j = i; j <= close; ++j)
                    out.push_back(m_in[size_t(j)]);
                i = close;
                continue;
            }
            const int position = token.position;
            out.push_back(Token{Type::Word, QStringLiteral("CASE"), position});
            size_t a = 1;
            for (; a + 1 < arguments.size(); a += 2) {
                word(out, "WHEN", position);
                parenthesised(arguments[0].first, arguments[0].second, out, position);
                word(out, "IS NOT DISTINCT FROM", position);
                parenthesised(arguments[a].first, arguments[a].second, out, position);
                word(out, "THEN", position);
                copyRange(arguments[a + 1].first, arguments[a + 1].second, out);
            }
            if (a < arguments.size()) {
                word(out, "ELSE", position);
                copyRange(arguments[a].first, arguments[a].second, out);
            }
            word(out, "END", position);
            i = close;
        }
    }
};

} // namespace

Tokens rewriteDecode(const Tokens &in)
{
    return DecodeRewriter(in).run();
}

// Oracle puts nulls last in an ascending order and first in a descending one; SQLite does the
// opposite. Every ORDER BY item without its own NULLS gets Oracle's placement written out.
Tokens addOracleNullOrdering(const Tokens &in)
{
    Tokens out;
    out.reserve(in.size());
    // Where " NULLS FIRST/LAST" goes: after out[position]. Inserted at the end, in one pass, since
    // an insertion per item would move the rest of the statement each time.
    std::vector<std::pair<int, bool>> placements;
    struct Clause
    {
        int depth;
        int lastSignificant = -1; // in `out`
        bool hasNulls = false;
        bool descending = false;
    };
    std::vector<Clause> open;
    int depth = 0;
    auto finishItem = [&](Clause &c) {
        if (c.lastSignificant >= 0 && !c.hasNulls) placements.emplace_back(c.lastSignificant, c.descending);
        c.lastSignificant = -1;
        c.hasNulls = false;
        c.descending = false;
    };
    for (int i = 0; i < int(in.size()); ++i) {
        const Token &t = in[i];
        if (t.type == Type::LeftParen) ++depth;
        const bool closesClause =
            !open.empty() && depth == open.back().depth &&
            (t.type == Type::Semicolon ||
             t.isAny({"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "INTERSECT", "MINUS", "EXCEPT"}));
        if (!open.empty() && (closesClause || (t.type == Type::RightParen && depth == open.back().depth))) {
            finishItem(open.back());
            open.pop_back();
        }
        if (t.type == Type::RightParen) --depth;
        if (!open.empty() && depth == open.back().depth && t.type == Type::Comma) {
            finishItem(open.back());
            out.push_back(t);
            continue;
        }
        out.push_back(t);
        if (!open.empty() && depth == open.back().depth && !t.isTrivia()) {
            Clause &c = open.back();
            c.lastSignificant = int(out.size()) - 1;
            if (t.is("NULLS"))
                c.hasNulls = true;
            else if (t.is("DESC"))
                c.descending = true;
        }
        if (t.is("ORDER")) {
            int next = i + 1;
            while (next < int(in.size()) && in[next].isTrivia())
                ++next;
            if (next < int(in.size()) && in[next].is("BY")) {
                for (int k = i + 1; k <= next; ++k)
                    out.push_back(in[k]);
                i = next;
                open.push_back(Clause{depth});
            }
        }
    }
    while (!open.empty()) {
        // The clause ran to the end of the statement: trailing comments stay after it.
        finishItem(open.back());
        open.pop_back();
    }
    if (placements.empty()) return out;
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    Tokens placed;
    placed.reserve(out.size() + 2 * placements.size());
    size_t next = 0;
    for (int i = 0; i < int(out.size()); ++i) {
        placed.push_back(std::move(out[size_t(i)]));
        for (; next < placements.size() && placements[next].first == i; ++next) {
            const int position = placed.back().position;
            placed.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
            placed.push_back(
                Token{Type::Word,
                      placements[next].second ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST"),
                      position});
        }
    }
    return placed;
}

} // namespace db::bridge
