#pragma once

#include "platform/KeyMonitors.h"

#include <QObject>
#include <map>

namespace platform {

// Key monitors as one event filter on the application object.
class QtKeyMonitors final : public QObject, public KeyMonitors {
    Q_OBJECT
public:
    explicit QtKeyMonitors(QObject *parent = nullptr);
    ~QtKeyMonitors() override;

    Token add(Handler handler, bool swallowsEverything = false) override;
    void remove(Token token) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Token nextToken_ = 1;
    struct Monitor {
        Handler handler;
        bool swallowsEverything = false;
    };
    std::map<Token, Monitor> monitors_;
};

} // namespace platform
