#pragma once

#include <QProcessEnvironment>

namespace platform {

// The environment of the programs Nuvel starts: its own, less the settings Nuvel made for
// itself alone (see keepFromChildren).
QProcessEnvironment childEnvironment();

// Sets an environment variable for this process and remembers it, so that
// childEnvironment() and ChildEnvironmentScope give children the value from before.
void setForThisProcessOnly(const char *name, const QByteArray &value);

// While it lives, this process's environment is the children's: for starting a program
// through an API that takes no environment of its own.
class ChildEnvironmentScope {
public:
    ChildEnvironmentScope();
    ~ChildEnvironmentScope();
    ChildEnvironmentScope(const ChildEnvironmentScope &) = delete;
    ChildEnvironmentScope &operator=(const ChildEnvironmentScope &) = delete;
};

} // namespace platform
