#pragma once

#include "highscorestore.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmHighscore;
}

/// The high-score table. Reads the table when created and saves what it did
/// to it whenever it closes, however it is closed.
class TfrmHighscore : public QDialog {
    Q_OBJECT

public:
    TfrmHighscore(HighscoreStore& store, QWidget* owner);
    ~TfrmHighscore() override;

    /// Records a game: a new row in sorted place, and the entry in the three labels.
    void AddEntry(const QString& score, const QString& name, const QString& longestWord);

    /// The rows in the order shown.
    [[nodiscard]] QList<HighscoreRow> rows() const;

    void done(int result) override;

private:
    void FormCreate();
    void FormClose();
    void Button1Click();
    void addRows(const QList<HighscoreRow>& rows);

    std::unique_ptr<Ui::TfrmHighscore> ui;
    HighscoreStore& store_;
    HighscoreEdit edit_;  // what this showing did, applied to the file as it is when it closes
};
