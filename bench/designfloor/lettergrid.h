#pragma once
// The floor's grid: a plain widget where the game's letter grid stands.
#include <QWidget>

class TLetterGrid : public QWidget {
public:
    using QWidget::QWidget;
};
