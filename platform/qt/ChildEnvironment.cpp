#include "platform/qt/ChildEnvironment.h"

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct OwnSetting {
    QByteArray name;
    QByteArray value;
    // The value from before, or none when the variable was not set.
    std::optional<QByteArray> earlier;
};

std::vector<OwnSetting> &ownSettings()
{
    static std::vector<OwnSetting> settings;
    return settings;
}

void assign(const QByteArray &name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name.constData(), *value);
    else
        qunsetenv(name.constData());
}

} // namespace

void setForThisProcessOnly(const char *name, const QByteArray &value)
{
    std::optional<QByteArray> earlier;
    if (qEnvironmentVariableIsSet(name))
        earlier = qgetenv(name);
    ownSettings().push_back({name, value, std::move(earlier)});
    qputenv(name, value);
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const OwnSetting &setting : ownSettings()) {
        const QString name = QString::fromLocal8Bit(setting.name);
        if (setting.earlier)
            environment.insert(name, QString::fromLocal8Bit(*setting.earlier));
        else
            environment.remove(name);
    }
    return environment;
}

ChildEnvironmentScope::ChildEnvironmentScope()
{
    for (const OwnSetting &setting : ownSettings())
        assign(setting.name, setting.earlier);
}

ChildEnvironmentScope::~ChildEnvironmentScope()
{
    for (const OwnSetting &setting : ownSettings())
        assign(setting.name, setting.value);
}

} // namespace platform
