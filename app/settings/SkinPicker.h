#pragma once

#include "app/core/BreathSkin.h"

#include <QWidget>
#include <vector>

class BreathModel;
class QAbstractButton;

// One round swatch per skin, in the skins' order; pressing one makes it the skin. The
// chosen skin wears a ring in the text colour, with a small gap around its disc; the
// keyboard focus, a rounded square in the focus colour.
class SkinPicker final : public QWidget {
    Q_OBJECT
public:
    explicit SkinPicker(BreathModel &model, QWidget *parent = nullptr);

    // Follows the model: the ring and the tooltips' language.
    void refresh();
    QAbstractButton *swatch(BreathSkin skin) const;

private:
    BreathModel &model_;
    std::vector<QAbstractButton *> swatches_;
};
