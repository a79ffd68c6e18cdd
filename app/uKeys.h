#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmKeys;
}

/// Every key and mouse action of the game, grouped: playing, words, after the
/// game, windows.
class TfrmKeys : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKeys(QWidget* parent = nullptr);
    ~TfrmKeys() override;

private:
    std::unique_ptr<Ui::TfrmKeys> ui;
};
