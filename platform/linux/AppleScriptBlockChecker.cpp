/*
 * Checks the block structure of AppleScript source in two passes. splitStatements first turns the
 * text into statements of words: it drops comments and makes each string, |identifier| and «raw
 * code» one word. check then walks those statements with a stack of open blocks, pushing on each
 * opener and popping on each `end`. Either pass stops at its first problem and returns a
 * translated message built by the expected... helpers: the tokeniser reports unclosed literals and
 * comments, and the walker reports ends that are out of place or missing.
 */
#include "AppleScriptBlockChecker.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

constexpr char16_t continuationMark = u'\u00AC'; // ¬
constexpr char16_t rawCodeOpen = u'\u00AB';      // «
constexpr char16_t rawCodeClose = u'\u00BB';     // »

/// Stands in for a string literal among a line's words.
const QString stringToken = QStringLiteral("\"");

// CR and LF each end a statement, so "\r\n" gives two breaks; the second ends an empty statement,
// which endStatement drops.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\u2028' || u == u'\u2029';
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Not named tr: lupdate takes calls of a tr function for translation calls and
// would miss the texts marked inside them.
QString translated(const char* text) {
    return QCoreApplication::translate("Corvane", text);
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

QString expectedButEndOfScript(const QString& expected) {
    return translated(QT_TRANSLATE_NOOP("Corvane", "Expected %1 but found end of script."))
        .arg(quoted(expected));
}

// `expected` goes in as given, so callers quote it themselves when it is literal text; `found` is
// always quoted.
QString expectedButFound(const QString& expected, const QString& found) {
    return translated(QT_TRANSLATE_NOOP("Corvane", "Expected %1 but found %2."))
        .arg(expected, quoted(found));
}

/// The source split into statements (a `¬` continuation joins two lines), each
/// a list of words in their original case. Comments are dropped; a string
/// literal is one `stringToken`; `|identifiers|` and «raw codes» are one word.
struct Statements {
    // Every statement holds at least one word (endStatement drops empty ones). When error is set,
    // lines stops where the problem was found.
    QList<QStringList> lines;
    std::optional<QString> error;
};

Statements splitStatements(const QString& source) {
    Statements result;
    QStringList current;
    QString word;
    const qsizetype n = source.size();
    auto flushWord = [&] {
        if (!word.isEmpty()) {
            current.append(word);
            word.clear();
        }
    };
    // Drops empty statements, so check can call words.first() on each one.
    auto endStatement = [&] {
        flushWord();
        if (!current.isEmpty())
            result.lines.append(current);
        current.clear();
    };
    // Past the end it reads a null QChar, so the two-character lookaheads for `(*`, `*)` and `--`
    // need no bounds check.
    auto at = [&](qsizetype index) { return index < n ? source.at(index) : QChar(); };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c == u'"') {
            flushWord();
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash skips the next character, so \" stays inside the string. A trailing
                // backslash takes i past n, which ends the loop with closed still false.
                if (source.at(i) == u'\\') {
                    i += 2;
                    continue;
                }
                if (source.at(i) == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                ++i;
            }
            if (!closed) {
                result.error = expectedButEndOfScript(QStringLiteral("\""));
                return result;
            }
            // The whole literal becomes stringToken, so words inside it such as `end` are never
            // taken for keywords.
            current.append(stringToken);
        } else if (c == u'|' || c.unicode() == rawCodeOpen) {
            flushWord();
            const QChar close = c == u'|' ? QChar(u'|') : QChar(rawCodeClose);
            // `|` is closed by the next `|`, and « by the next ». No escapes are honoured, and the
            // span may cross line breaks and still be one word.
            const qsizetype end = source.indexOf(close, i + 1);
            if (end < 0) {
                result.error = expectedButEndOfScript(QString(close));
                return result;
            }
            // The delimiters are kept, so `|end|` stays one word with its bars and never equals a
            // keyword.
            current.append(source.mid(i, end - i + 1));
            i = end + 1;
        } else if (c == u'(' && at(i + 1) == u'*') {
            flushWord();
            // Nesting is counted: in "(* a (* b *) c *)" depth goes 1, 2, 1, 0. Line breaks inside
            // do not end the statement.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (source.at(i) == u'(' && at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (source.at(i) == u'*' && at(i + 1) == u')') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0) {
                result.error = expectedButEndOfScript(QStringLiteral("*)"));
                return result;
            }
        } else if ((c == u'-' && at(i + 1) == u'-') || c == u'#') {
            flushWord();
            // Stops at the line break without taking it, so the next pass still ends the
            // statement.
            while (i < n && !isLineBreak(source.at(i)))
                ++i;
        } else if (c.unicode() == continuationMark) {
            flushWord();
            ++i;
            // Spaces and tabs, then one line break (CRLF counted as one), are skipped, so the next
            // line's words join this statement.
            while (i < n && (source.at(i) == u' ' || source.at(i) == u'\t'))
                ++i;
            if (source.mid(i, 2) == QLatin1String("\r\n"))
                i += 2;
            else if (i < n && isLineBreak(source.at(i)))
                ++i;
        } else if (isLineBreak(c)) {
            endStatement();
            ++i;
        } else if (isWordCharacter(c)) {
            word.append(c);
            ++i;
        } else {
            flushWord();
            ++i;
        }
    }
    // Flushes a last statement that has no closing line break.
    endStatement();
    return result;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// An open block and the word its `end` may name ("tell", "if", a handler's name...).
struct Block {
    QString endWord;
    bool isTry = false;
    bool isIf = false;
};

} // namespace

std::optional<QString> AppleScriptBlockChecker::check(const QString& source) {
    const Statements statements = splitStatements(source);
    if (statements.error)
        return statements.error;

    QList<Block> open;
    for (const QStringList& words : statements.lines) {
        const QString& first = words.first();
        const QString second = words.value(1);
        if (same(first, QStringLiteral("tell"))) {
            // Any `to` after `tell` makes it the one-line form, so `tell app "X" to quit` opens
            // nothing.
            const bool oneLine = std::any_of(words.begin() + 1, words.end(), [](const QString& w) {
                return same(w, QStringLiteral("to"));
            });
            if (!oneLine)
                open.append({QStringLiteral("tell")});
        } else if (same(first, QStringLiteral("if"))) {
            qsizetype then = -1;
            for (qsizetype k = 1; k < words.size(); ++k) {
                if (same(words.at(k), QStringLiteral("then"))) {
                    then = k;
                    break;
                }
            }
            // Only `if x then` with nothing after `then`, or an `if` with no `then`, opens a
            // block; `if x then beep` does not.
            if (then < 0 || then == words.size() - 1)
                open.append({QStringLiteral("if"), false, true});
        } else if (same(first, QStringLiteral("else"))) {
            // `else` (and so `else if`) needs an `if` as the innermost open block, and it neither
            // pushes nor pops.
            if (open.isEmpty() || !open.last().isIf)
                return expectedButFound(
                    translated(QT_TRANSLATE_NOOP("Corvane", "end of line, etc.")), first);
        } else if (same(first, QStringLiteral("repeat"))) {
            open.append({QStringLiteral("repeat")});
        } else if (same(first, QStringLiteral("try"))) {
            open.append({QStringLiteral("try"), true});
        } else if (same(first, QStringLiteral("on")) || same(first, QStringLiteral("to"))) {
            // `on error` directly inside a `try` is that try's clause; anywhere else it opens a
            // handler named error.
            if (same(first, QStringLiteral("on")) && same(second, QStringLiteral("error")) &&
                !open.isEmpty() && open.last().isTry)
                continue; // the error clause of the enclosing `try`
            // A handler needs a name word, and a string is refused as one; when no name follows,
            // the message shows the `on` or `to` itself.
            if (second.isEmpty() || second == stringToken)
                return expectedButFound(translated(QT_TRANSLATE_NOOP("Corvane", "function name")),
                                        second.isEmpty() ? first : second);
            // endWord is the handler's name as written, so `on run` is closed by `end run` or by a
            // bare `end`.
            open.append({second});
        } else if (same(first, QStringLiteral("considering")) ||
                   same(first, QStringLiteral("ignoring")) ||
                   same(first, QStringLiteral("script"))) {
            open.append({first});
        } else if (same(first, QStringLiteral("using")) && same(second, QStringLiteral("terms"))) {
            open.append({QStringLiteral("using")});
        } else if (same(first, QStringLiteral("with")) &&
                   (same(second, QStringLiteral("timeout")) ||
                    same(second, QStringLiteral("transaction")))) {
            open.append({second});
        } else if (same(first, QStringLiteral("end"))) {
            const QString found = second.isEmpty() ? first : first + u' ' + second;
            if (open.isEmpty())
                return expectedButFound(translated(QT_TRANSLATE_NOOP("Corvane", "end of script")),
                                        found);
            // A bare `end` closes any block, while a named one must match the innermost. With
            // `tell` open, `end if` gives: Expected “end tell” but found “end if”.
            if (!second.isEmpty() && !same(second, open.last().endWord)) {
                return expectedButFound(quoted(QStringLiteral("end ") + open.last().endWord),
                                        found);
            }
            open.removeLast();
        }
    }
    // Only the innermost block left open is named in the message.
    if (!open.isEmpty())
        return expectedButEndOfScript(QStringLiteral("end ") + open.last().endWord);
    return std::nullopt;
}

} // namespace corvane::platform::linux_impl
