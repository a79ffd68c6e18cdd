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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TellCurrentKey();

    std::unique_ptr<Ui::TfrmKeys> ui;
};
