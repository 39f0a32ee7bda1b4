#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The desktops whose own settings Nuvel knows where to find. Each keeps its font, and
// some their accessibility preferences, in a place of its own; the portal may answer
// another desktop's keys as well (xdg-desktop-portal-gtk answers GNOME's on any desktop),
// so which keys to trust depends on the desktop.
enum class DesktopKind { gnome, kde, xfce, other };

// The desktop named by XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME").
inline DesktopKind desktopKindOf(const QString &currentDesktop)
{
    const QStringList names = currentDesktop.split(u':', Qt::SkipEmptyParts);
    // Desktops built on GNOME's settings keep their font in GNOME's key too.
    static constexpr const char *gnomeLike[] = {"GNOME", "Unity", "Pantheon", "Budgie"};
    for (const QString &name : names) {
        for (const char *gnome : gnomeLike)
            if (name.compare(QLatin1StringView(gnome), Qt::CaseInsensitive) == 0)
                return DesktopKind::gnome;
        if (name.compare(QLatin1StringView("KDE"), Qt::CaseInsensitive) == 0)
            return DesktopKind::kde;
        if (name.compare(QLatin1StringView("XFCE"), Qt::CaseInsensitive) == 0)
            return DesktopKind::xfce;
    }
    return DesktopKind::other;
}

} // namespace platform
