#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

/// A picture of an 11 x 11 grid of letters with a walk drawn over it, as the
/// main window's grid draws them; it takes no picks.
class TGridPicture : public QWidget {
    Q_OBJECT

public:
    explicit TGridPicture(QWidget* parent = nullptr);

    /// The 121 letters column by column, or empty for blank cells.
    void setCells(const QString& columnMajor);
    [[nodiscard]] const QString& cells() const { return cells_; }
    [[nodiscard]] QString cellText(int column, int row) const;

    /// Cells as (column, row); empty for none.
    void setPath(const QList<QPoint>& cells);
    [[nodiscard]] const QList<QPoint>& path() const { return path_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString cells_;
    QList<QPoint> path_;
};
