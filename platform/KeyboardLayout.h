#pragma once

#include <QString>
#include <optional>

namespace platform {

// The current keyboard layout: what a key types with no modifier held.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // keyCode is the ANSI virtual key code of the key's position; none when the key
    // is unknown or types nothing.
    virtual std::optional<QString> translate(quint16 keyCode) const = 0;
};

// For sessions where no layout can be read: every key outside the fixed table is unknown.
class NoKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<QString> translate(quint16) const override { return std::nullopt; }
};

} // namespace platform
