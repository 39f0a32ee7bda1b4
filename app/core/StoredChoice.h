#pragma once

#include "platform/PreferenceStore.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <type_traits>

// One option of a stored choice: its value, the text that stands for it in the settings
// file, and its name in Chinese and in English.
template <class Value> struct ChoiceRow {
    Value value;
    QStringView stored;
    QStringView zh;
    QStringView en;
};

// A setting picked from a short table of options, kept under its key only while it differs
// from the first option, the default. `Choice` derives from it and holds its `Value`, an
// enum stored as its text or a whole number stored as a number, with a `key` and the
// `rows` in the order they are offered.
template <class Choice> class StoredChoice {
public:
    // The values in the order they are offered.
    static constexpr auto all()
    {
        std::array<typename Choice::Value, Choice::rows.size()> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Choice::rows[i].value;
        return values;
    }
    static constexpr bool isOffered(Choice choice) { return rowOf(choice) != nullptr; }

    // Exactly one of the stored texts; any other text is none.
    static std::optional<Choice> fromStoredForm(const QString &text)
    {
        for (const auto &row : Choice::rows) {
            if (text == row.stored)
                return Choice(row.value);
        }
        return std::nullopt;
    }
    // Empty for a value that is not one of the options, as are the names.
    QString storedForm() const
    {
        const auto row = rowOf(self());
        return row ? row->stored.toString() : QString();
    }
    QString name(bool chinese) const
    {
        const auto row = rowOf(self());
        return row ? (chinese ? row->zh : row->en).toString() : QString();
    }

    // Read afresh; the default when absent, of another type or not one of the options
    // (which stays in the file). A number is compared as stored, so a huge one cannot wrap
    // onto an option.
    static Choice stored(const platform::PreferenceStore &store)
    {
        const QString key = Choice::key.toString();
        std::optional<QString> text;
        if constexpr (std::is_integral_v<typename Choice::Value>) {
            if (const auto number = store.intValue(key))
                text = QString::number(*number);
        } else {
            text = store.textValue(key);
        }
        const Choice fallback(Choice::rows.front().value);
        return text ? fromStoredForm(*text).value_or(fallback) : fallback;
    }
    // False when it could not be saved (the stored value is then unchanged) or is not one
    // of the options. The default removes the key.
    bool store(platform::PreferenceStore &store) const
    {
        const QString key = Choice::key.toString();
        const auto value = typename Choice::Value(self());
        if (!isOffered(self()))
            return false;
        if (value == Choice::rows.front().value)
            return store.remove(key);
        if constexpr (std::is_integral_v<typename Choice::Value>)
            return store.setInt(key, value);
        else
            return store.setText(key, storedForm());
    }

private:
    static constexpr auto rowOf(Choice choice)
    {
        decltype(&Choice::rows[0]) found = nullptr;
        for (const auto &row : Choice::rows) {
            if (row.value == typename Choice::Value(choice))
                found = &row;
        }
        return found;
    }
    const Choice &self() const { return static_cast<const Choice &>(*this); }
};
