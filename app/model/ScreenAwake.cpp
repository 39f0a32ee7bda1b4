#include "app/model/ScreenAwake.h"

#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "platform/IdleInhibitor.h"

ScreenAwake::ScreenAwake(BreathModel &model, platform::IdleInhibitor &inhibitor, QObject *parent)
    : QObject(parent)
    , model_(model)
    , inhibitor_(inhibitor)
{
    new BreathModelObserver(model_, this, [this] { follow(); });
    follow();
}

ScreenAwake::~ScreenAwake()
{
    if (holding_)
        inhibitor_.release();
}

void ScreenAwake::follow()
{
    const bool breathing = model_.breath().running();
    if (breathing == holding_)
        return;
    holding_ = breathing;
    if (breathing)
        inhibitor_.inhibit(model_.s(QStringLiteral("正在呼吸"), QStringLiteral("Breathing")));
    else
        inhibitor_.release();
}
