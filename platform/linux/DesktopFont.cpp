#include "platform/linux/DesktopFont.h"

#include <QApplication>
#include <QFont>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// Pango's style, variant, weight and stretch words, which may follow the family.
bool isStyleWord(const QString &word)
{
    static constexpr const char *words[] = {
        // styles and variants
        "normal", "roman", "oblique", "italic", "small-caps", "all-small-caps", "petite-caps",
        "all-petite-caps", "unicase", "title-caps",
        // weights
        "thin", "ultra-light", "extra-light", "light", "semi-light", "demi-light", "book",
        "regular", "medium", "semi-bold", "demi-bold", "bold", "ultra-bold", "extra-bold", "heavy",
        "black", "ultra-heavy", "extra-heavy",
        // stretches
        "ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "semi-expanded",
        "expanded", "extra-expanded", "ultra-expanded",
        // gravities
        "not-rotated", "south", "upside-down", "north", "rotated-left", "east", "rotated-right",
        "west"};
    // Variations and features come as @name=value and #feature=value.
    if (word.startsWith(u'@') || word.startsWith(u'#'))
        return true;
    return std::any_of(std::begin(words), std::end(words), [&word](const char *known) {
        return word.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0;
    });
}

bool isSize(const QString &word)
{
    static const QRegularExpression size(QStringLiteral("^[0-9]+(\\.[0-9]+)?(px)?$"));
    return size.match(word).hasMatch();
}

} // namespace

QString familyOfFontDescription(const QString &description)
{
    QStringList words = description.simplified().split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty() && isSize(words.constLast()))
        words.removeLast();
    while (!words.isEmpty() && isStyleWord(words.constLast()))
        words.removeLast();
    QString family = words.join(u' ');
    // A list of families ends in a comma before the style words; the first is wanted.
    family = family.section(u',', 0, 0).trimmed();
    return family;
}

void useDesktopFontFamily(const QString &family)
{
    if (family.isEmpty())
        return;
    QFont font = QApplication::font();
    if (font.family() == family)
        return;
    font.setFamilies({family});
    QApplication::setFont(font);
}

} // namespace platform
