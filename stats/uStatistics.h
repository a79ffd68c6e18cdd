#pragma once

#include "statistics.h"
#include "statisticsmodule.h"

#include <QDialog>

#include <memory>
#include <vector>

class QChart;
class QTreeWidgetItem;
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
    TfrmStatistics(std::vector<history::GameRecord> games, stats::OpenReview review, QWidget* owner);
    ~TfrmStatistics() override;

    /// Whether the charts are drawn dark, as the window's background is.
    [[nodiscard]] bool darkCharts() const { return dark_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void ShowFigures(const stats::Figures& figures);
    void BuildScoreChart(const stats::Figures& figures);
    void BuildHistogram(const stats::Figures& figures);
    void ListGames();
    void ApplyTheme();
    void FitScreen();
    void FitColumns();
    void ArrangeRows();
    void lvGamesActivate(QTreeWidgetItem* item);

    std::unique_ptr<Ui::TfrmStatistics> ui;
    std::vector<history::GameRecord> games_;
    stats::OpenReview review_;
    QChart* scoreChart_ = nullptr;     // owned by its view
    QChart* histogramChart_ = nullptr;  // owned by its view
    bool dark_ = false;
};
