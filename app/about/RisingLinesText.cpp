#include "app/about/RisingLinesText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>

namespace {

// Calls `visit` with each user-perceived character of the text, in order.
void forEachCharacter(const QString &text, const std::function<void(const QString &)> &visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= begin)
            end = text.size();
        visit(text.mid(begin, end - begin));
        begin = end;
    }
}

bool isOneOf(const QString &character, const QString &set)
{
    return character.size() == 1 && set.contains(character.front());
}

} // namespace

namespace RisingLinesText {

QFont font()
{
    QFont font = QGuiApplication::font();
    // Sizes here are logical pixels, the same unit as the 156-point window.
    font.setPixelSize(int(fontSize));
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QStringList sentences(const QString &text)
{
    static const QString enders = QStringLiteral("。！？");
    QStringList result;
    QString current;
    const auto close = [&] {
        const QString sentence = current.trimmed();
        if (!sentence.isEmpty())
            result.append(sentence);
        current.clear();
    };
    forEachCharacter(text, [&](const QString &character) {
        current += character;
        if (isOneOf(character, enders))
            close();
    });
    close();
    return result;
}

QStringList clauses(const QString &text)
{
    static const QString openers = QStringLiteral("「『（《");
    static const QString closers = QStringLiteral("」』）》");
    static const QString separators = QStringLiteral("，：");
    QStringList result;
    QString current;
    int depth = 0;
    forEachCharacter(text, [&](const QString &character) {
        if (isOneOf(character, openers))
            ++depth;
        current += character;
        if (isOneOf(character, closers))
            depth = std::max(0, depth - 1);
        if (depth == 0 && isOneOf(character, separators)) {
            result.append(current);
            current.clear();
        }
    });
    if (!current.isEmpty())
        result.append(current);
    return result;
}

bool fits(const QString &text, double limit)
{
    return QFontMetricsF(font()).horizontalAdvance(text) <= limit;
}

QStringList wrap(const QString &text, double limit)
{
    if (fits(text, limit))
        return {text};
    const QStringList parts = clauses(text);
    if (parts.size() < 2)
        return {text};
    QStringList lines;
    QString current;
    for (const QString &part : parts) {
        if (current.isEmpty()) {
            // A clause wider than the limit takes a line of its own.
            current = part;
        } else if (fits(current + part, limit)) {
            current += part;
        } else {
            lines.append(current);
            current = part;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

double wrapLimit(double width)
{
    return std::max(0.7 * width, 120.0);
}

QStringList rows(const QStringList &paragraphs, double width)
{
    const double limit = wrapLimit(width);
    QStringList result;
    for (const QString &paragraph : paragraphs) {
        for (const QString &sentence : sentences(paragraph))
            result.append(wrap(sentence, limit));
    }
    return result;
}

} // namespace RisingLinesText
