#pragma once

#include <QUrl>

namespace platform {

// The user's default web browser.
class Browser {
public:
    virtual ~Browser() = default;
    // Shows a web address (http or https) in the browser; false when it could not be
    // handed over. Other schemes are refused, since they can start arbitrary handlers.
    virtual bool open(const QUrl &address) = 0;
};

// True for an absolute http or https address with a host: what a browser shows.
inline bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && (scheme == u"https" || scheme == u"http") &&
           !address.host().isEmpty();
}

} // namespace platform
