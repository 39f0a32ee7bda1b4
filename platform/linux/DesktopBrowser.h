#pragma once

#include "platform/Browser.h"

namespace platform {

// Hands web addresses to the desktop's URL handler (xdg-open or the portal).
class DesktopBrowser final : public Browser {
public:
    bool open(const QUrl &address) override;
};

} // namespace platform
