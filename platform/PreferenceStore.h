#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace platform {

// The user's persistent map from text keys to typed values. Reads never fail:
// an absent key or a value of another type reads as the type's empty value. A change is
// kept only when it is saved: the writes answer false when it could not be, and then
// the key reads as it did before.
class PreferenceStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool contains(const QString &key) const = 0;
    // Absent, or not a Boolean: false.
    virtual bool boolValue(const QString &key) const = 0;
    // Absent, or not a whole number that fits 64 bits: none.
    virtual std::optional<qint64> intValue(const QString &key) const = 0;
    // Absent, or not a single text: none.
    virtual std::optional<QString> textValue(const QString &key) const = 0;

    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool setText(const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &key) = 0;

signals:
    // Another program changed the stored values: every read now gives the new ones.
    // Never sent for the store's own writes.
    void changedOutside();
};

} // namespace platform
