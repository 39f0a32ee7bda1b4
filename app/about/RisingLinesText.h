#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The prose's text pipeline, from paragraphs to the rows a rising column shows. Pure: it
// depends only on its arguments and on measuring with font(), the same font that draws
// the rows.
namespace RisingLinesText {

inline constexpr double fontSize = 13;

// The system font at 13 points, regular.
QFont font();
// Cut after each "。", "！" or "？", trimmed; blank pieces are dropped.
QStringList sentences(const QString &text);
// Cut after each "，" or "：" outside any bracket; nothing is trimmed.
QStringList clauses(const QString &text);
// Whether the text, set as one line, is at most limit points wide.
bool fits(const QString &text, double limit);
// The text as lines of whole clauses packed greedily up to limit.
QStringList wrap(const QString &text, double limit);
// 0.7 of the window width, never less than 120 points.
double wrapLimit(double width);
// Every sentence of every paragraph wrapped at the window's limit, as one list.
QStringList rows(const QStringList &paragraphs, double width);

} // namespace RisingLinesText
