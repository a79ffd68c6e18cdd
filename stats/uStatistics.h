#pragma once

#include "statistics.h"
#include "statisticsmodule.h"

#include <QDialog>

class QLabel;

#include <array>
#include <memory>
#include <vector>

class QChart;
class QModelIndex;
namespace stats {
class GamesModel;
}
namespace Ui {
class TfrmStatistics;
}

/// The player's past games: figures, a chart of the latest scores, a
/// histogram of all of them, and the list of games, each of which opens its
/// review. Every chart is also offered as text (its accessible description),
/// as charts say nothing to assistive technology. The charts follow the
/// window's palette, light or dark.
class TfrmStatistics : public QDialog {
    Q_OBJECT

public:
    /// The games of @p store, which outlives the window: only the figures' sums
    /// and the rows in view are read, and a game whole only when it is opened.
    TfrmStatistics(history::Store& store, stats::OpenReview review, QWidget* owner);
    /// The same over @p games, kept by the window.
    TfrmStatistics(std::vector<history::GameRecord> games, stats::OpenReview review, QWidget* owner);
    ~TfrmStatistics() override;

    /// Whether the charts are drawn dark, as the window's background is.
    [[nodiscard]] bool darkCharts() const { return dark_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void ShowFigures(const stats::Figures& figures);
    [[nodiscard]] std::array<QLabel*, 8> Figures() const;
    void BuildScoreChart(const stats::Figures& figures);
    void BuildHistogram(const stats::Figures& figures);
    void ListGames();
    void ApplyTheme();
    void FitScreen();
    void FitColumns();
    void ArrangeRows();
    void lvGamesActivate(const QModelIndex& index);

    std::unique_ptr<Ui::TfrmStatistics> ui;
    std::unique_ptr<history::Store> kept_;  // the games given, when not a history's
    history::Store& store_;
    stats::OpenReview review_;
    stats::GamesModel* gamesModel_ = nullptr;  // a child
    int gameCount_ = 0;
    QChart* scoreChart_ = nullptr;     // owned by its view
    QChart* histogramChart_ = nullptr;  // owned by its view
    bool dark_ = false;
};
