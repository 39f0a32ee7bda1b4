#pragma once

namespace platform {

// The lifetime of the desktop services (Platform.h): while one of these lives, services
// are made on first use as before; when it goes, every service made or installed ends,
// the hot keys first and the main queue last. The program holds one between its
// QApplication and everything that uses a service, so each backend ends while the
// application, its event loop and its display connection are still there.
class Services {
public:
    Services() = default;
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;
};

} // namespace platform
