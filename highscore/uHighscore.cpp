#include "uHighscore.h"

#include "designfonts.h"
#include "highscoremodel.h"
#include "highscorestore.h"
#include "ui_uHighscore.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The store's messages carry paths from outside, never markup.
void Tell(QWidget* parent, QMessageBox::Icon icon, const QString& message)
{
    QMessageBox box(icon, QStringLiteral("Tarnwick"), message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Information for rows that arrived, a warning for trouble that kept them, critical only for a loss.
QMessageBox::Icon IconFor(HighscoreStore::Tone tone)
{
    switch (tone) {
    case HighscoreStore::Tone::Information: return QMessageBox::Information;
    case HighscoreStore::Tone::Critical: return QMessageBox::Critical;
    default: return QMessageBox::Warning;
    }
}

// A tip whose text looks like markup would be drawn as markup: names are the player's own text.
QString PlainTip(const QString& text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// What a one-line label shows of its text: all of it, or as much as fits and "…".
QString Shown(const QLabel* label)
{
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->contentsRect().width());
}

// The whole text as a tip while it is cut; assistive technology hears the label's whole text anyway.
void TipWhenCut(QLabel* label)
{
    label->setToolTip(Shown(label) == label->text() ? QString() : PlainTip(label->text()));
}

// Orca 43 reads a row's cells as the focus moves along the list, but as the list takes
// the focus it says only its name; it speaks every notification shown, wherever the
// focus is: the current row is one, shown anew as the list takes the focus.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* RowLabelAccessible(const QString& className, QObject* object)
{
    if (className == u"QLabel" && object && object->objectName() == u"lblRowAnnouncement")
        return new RowAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

}  // namespace

TfrmHighscore::TfrmHighscore(HighscoreStore& store, QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmHighscore>())
    , store_(store)
{
    static const bool rowsHeard = (QAccessible::installFactory(RowLabelAccessible), true);
    Q_UNUSED(rowsHeard);
    setObjectName(QStringLiteral("frmHighscore"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    model_ = new HighscoreModel(ui->lvHighscores, this);
    ui->lvHighscores->setModel(model_);
    ui->lvHighscores->setColumnWidth(0, 75);
    ui->lvHighscores->setColumnWidth(1, 200);
    ui->lvHighscores->setColumnWidth(2, 175);
    for (QLabel* label : {ui->lblScore, ui->lblName, ui->lblLongestWord})
        label->installEventFilter(this);
    lblRow_ = new QLabel(this);
    lblRow_->setObjectName(QStringLiteral("lblRowAnnouncement"));
    lblRow_->setTextFormat(Qt::PlainText);
    lblRow_->setGeometry(0, 0, 0, 0);
    lblRow_->hide();
    ui->lvHighscores->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmHighscore::Button1Click);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the screen that holds the main window, not over the window itself.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

// A table destroyed without closing (a handler failed on the way) still keeps its Clear.
TfrmHighscore::~TfrmHighscore()
{
    if (!edit_.isEmpty())
        store_.save(edit_);
    // A large table's rows are held only while a window shows them.
    store_.forgetTable();
}

void TfrmHighscore::FormCreate()
{
    HighscoreStore::Loaded loaded = store_.load();
    model_->SetRows(std::move(loaded.rows));
    // Read from the top when there is no new row; current, not chosen, as the list itself would.
    if (model_->rowCount() > 0)
        ui->lvHighscores->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    // Closing replaces a file that could not be read with what the table shows.
    unreadable_ = !loaded.problem.isEmpty();
    if (unreadable_)
        Tell(parentWidget(), IconFor(loaded.tone), loaded.problem);
}

void TfrmHighscore::AddEntry(const QString& score, const QString& name, const QString& longestWord)
{
    const HighscoreRow row{score, name, longestWord};
    const int at = model_->Add(row);
    ui->lblScore->setText(QStringLiteral("Score: ") + score);
    ui->lblName->setText(QStringLiteral("Name: ") + name);
    ui->lblLongestWord->setText(QStringLiteral("Longest Word: ") + longestWord);
    for (QLabel* label : {ui->lblScore, ui->lblName, ui->lblLongestWord})
        TipWhenCut(label);
    // The player's own row, current and in sight however long the table.
    ui->lvHighscores->setCurrentIndex(model_->index(at, 0));
    ui->lvHighscores->scrollTo(model_->index(at, 0));
    // On disk before the table shows: when the display goes away with the
    // table open, the game ends at once, without closing anything.
    untold_ = store_.save({{row}, {}});
    untoldTone_ = store_.lastTone();
    if (!untold_.isEmpty() && isVisible())
        QTimer::singleShot(0, this, &TfrmHighscore::TellUntold);
}

// A label would cut a long name mid-letter at its edge: it shows "…" there instead, and keeps its whole text.
bool TfrmHighscore::eventFilter(QObject* watched, QEvent* event)
{
    // Heard as the list takes the focus: as the table opens, and by Tab; Up and Down are read by the reader.
    if (watched == ui->lvHighscores) {
        if (event->type() == QEvent::FocusIn)
            TellRow();
        return false;
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        TipWhenCut(label);
    if (event->type() != QEvent::Paint)
        return false;
    const QString shown = Shown(label);
    if (shown == label->text())
        return false;
    QPainter painter(label);
    label->style()->drawItemText(&painter, label->contentsRect(),
                                 int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())),
                                 label->palette(), label->isEnabled(), shown, label->foregroundRole());
    return true;
}

void TfrmHighscore::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Told over the table, so the player sees which row it means; never before
    // it shows, as a quit in progress accepts the table without showing it.
    if (!untold_.isEmpty())
        QTimer::singleShot(0, this, &TfrmHighscore::TellUntold);
}

void TfrmHighscore::TellRow()
{
    const QModelIndex current = ui->lvHighscores->currentIndex();
    const QString told = model_->SpokenRow(current.row());
    if (told.isEmpty())
        return;
    lblRow_->hide();
    lblRow_->setText(told);
    lblRow_->show();
}

void TfrmHighscore::TellUntold()
{
    if (untold_.isEmpty() || !isVisible())
        return;
    told_ = std::exchange(untold_, {});
    Tell(this, IconFor(untoldTone_), told_);
}

QList<HighscoreRow> TfrmHighscore::rows() const
{
    return model_->rows();
}

void TfrmHighscore::Button1Click()
{
    // Only the rows shown go, the new one with them (it is saved already): a
    // row another copy saves meanwhile stays.
    edit_.removed.append(rows());
    model_->Clear();
}

void TfrmHighscore::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmHighscore::FormClose()
{
    // What this save finds replaces what the new row's save found.
    untold_.clear();
    // A readable table only looked at writes nothing; rows that could not be
    // saved before get another chance.
    if (edit_.isEmpty() && !store_.hasPending() && !unreadable_)
        return;
    const QString problem = store_.save(std::exchange(edit_, {}));
    if (!problem.isEmpty() && problem != told_)
        Tell(this, IconFor(store_.lastTone()), problem);
    told_ = problem;
}
