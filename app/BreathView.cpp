#include "app/BreathView.h"

#include "app/BreathModel.h"

BreathView::BreathView(BreathModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
{
}
