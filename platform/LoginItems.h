#pragma once

#include <QString>
#include <optional>

namespace platform {

// Whether Nuvel opens by itself when the user logs in.
class LoginItems {
public:
    enum class Status { notRegistered = 0, enabled = 1, notFound = 3 };

    virtual ~LoginItems() = default;
    // Each returns false when the change could not be made.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
    virtual Status status() const = 0;
    // The folder the entry lives in, as the user would type it: "~/.config/autostart"
    // when it lies in the home folder, the full path otherwise.
    virtual QString folder() const = 0;
    // The program's path, as well as it can be shown, when it cannot be written into a
    // login item at all (registerApp() then fails wherever the entry goes); else none.
    virtual std::optional<QString> unwritableProgram() const { return std::nullopt; }
};

} // namespace platform
