#pragma once

#include "highscorestore.h"

#include <QDialog>

#include <memory>

class HighscoreModel;
class QLabel;
namespace Ui {
class TfrmHighscore;
}

/// The high-score table. Reads the table when created, saves a game's row as
/// soon as it is added, and saves a Clear whenever it closes, however it is
/// closed.
class TfrmHighscore : public QDialog {
    Q_OBJECT

public:
    TfrmHighscore(HighscoreStore& store, QWidget* owner);
    ~TfrmHighscore() override;

    /// Records a game: a new row in sorted place, and the entry in the three
    /// labels; the row is saved at once. A failure is told once the table shows.
    void AddEntry(const QString& score, const QString& name, const QString& longestWord);

    /// The rows in the order shown.
    [[nodiscard]] QList<HighscoreRow> rows() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void Button1Click();
    void TellUntold();
    void TellRow();

    std::unique_ptr<Ui::TfrmHighscore> ui;
    HighscoreModel* model_ = nullptr;  // a child
    QLabel* lblRow_ = nullptr;         // the focused row, for the ear alone
    HighscoreStore& store_;
    HighscoreEdit edit_;  // a Clear, applied to the file as it is when the table closes
    QString untold_;      // why the new row could not be saved, until the player sees the table
    HighscoreStore::Tone untoldTone_ = HighscoreStore::Tone::None;
    QString told_;        // the last trouble told, not told again for the same rows
    bool unreadable_ = false;
};
