#pragma once

#include <QString>
#include <ostream>

// Readable failure messages for Qt's strings, in place of their bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
