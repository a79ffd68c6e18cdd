#include "uTarnwick.h"

#include "announcement.h"
#include "application.h"
#include "designcolours.h"
#include "designfonts.h"
#include "daily.h"
#include "formstorage.h"
#include "gridpainter.h"
#include "highscorestore.h"
#include "historyrecorder.h"
#include "store.h"
#include "statisticsloader.h"
#include "speakersloader.h"
#include "typingguard.h"
#include "uAbout.h"
#include "uGridWords.h"
#include "uHighscore.h"
#include "uKeys.h"
#include "ui_uTarnwick.h"
#include "languagecounts.h"
#include "wordlistcount.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QScreen>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdexcept>
#include <utility>

using tarnwick::Verdict;

namespace {

constexpr int kWaitingGamesDelayMs = 1500;

// Quitting now would lose rows no table could take yet: the player chooses.
QMessageBox::StandardButton AskAboutUnsavedRows(QWidget* parent, const QString& why)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarnwick"),
                    why + QStringLiteral("\n\nIf Tarnwick quits now, the new high-score rows are lost."),
                    QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("msgUnsavedRows"));
    box.setTextFormat(Qt::PlainText);  // the message holds paths
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Quit Without Them"));
    box.setDefaultButton(QMessageBox::Retry);
    box.setEscapeButton(QMessageBox::Cancel);
    return QMessageBox::StandardButton(box.exec());
}

// What the table's save said, with the icon of what it tells: news or trouble that kept the rows.
void TellAboutRows(QWidget* parent, const QString& message, HighscoreStore::Tone tone)
{
    QMessageBox box(tone == HighscoreStore::Tone::Information ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("Tarnwick"), message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // the message holds paths
    box.exec();
}

// Starting a timer that already runs would restart its interval; enabling one must not.
void Enable(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

QString Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString StatusText(Verdict verdict)
{
    return Text(tarnwick::VerdictText(verdict));
}

// A label heard by its text, as a label is, in a role of its own: the status
// line as the status bar a screen reader's "read the status bar" command looks
// for; the announcements as notifications, which Orca speaks by name each time
// one is shown, wherever the focus is, while a change of any other unfocused
// object goes unsaid (Qt 6.4 has no announcement event and no live region).
class LabelAccessible final : public QAccessibleWidget {
public:
    LabelAccessible(QLabel* label, QAccessible::Role role)
        : QAccessibleWidget(label, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A plain widget window is a "filler" to AT-SPI; a screen reader looks for a frame.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"TfrmTarnwick")
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == u"QLabel" && object->parent() && object->parent()->inherits("TfrmTarnwick")) {
        if (object->objectName() == u"lblStatus")
            return new LabelAccessible(static_cast<QLabel*>(object), QAccessible::StatusBar);
        if (object->objectName() == u"lblAnnouncement")
            return new LabelAccessible(static_cast<QLabel*>(object), QAccessible::Notification);
    }
    return nullptr;
}

std::optional<Cue> CueFor(Verdict verdict)
{
    switch (verdict) {
    case Verdict::TooShort: return std::nullopt;
    case Verdict::Accepted: return Cue::Drip;
    default: return Cue::Horn;
    }
}

}  // namespace

TfrmTarnwick::TfrmTarnwick()
    : TfrmTarnwick(Services{})
{
}

TfrmTarnwick::TfrmTarnwick(Services services, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmTarnwick>())
    , tmrCountDown(new QTimer(this))
    , tmrStat(new QTimer(this))
    , actGridWords(new QAction(QStringLiteral("Words on This Grid\u2026"), this))
    , actStatistics(new QAction(QStringLiteral("Statistics\u2026"), this))
    , actTodaysGrid(new QAction(QStringLiteral("Today's Grid"), this))
    , actPause(new QAction(QStringLiteral("Pause"), this))
    , actCopyResult(new QAction(QStringLiteral("Copy Result"), this))
    , actKeys(new QAction(QStringLiteral("Keys\u2026"), this))
    , actShowMenu(new QAction(this))
    , actStatisticsAll(new QAction(QStringLiteral("Statistics, All Languages\u2026"), this))
    , mnuLanguage(new QMenu(QStringLiteral("Language"), this))
    , grpLanguage(new QActionGroup(this))
    , services_(services)
{
    static const bool accessibleAsWindow = (QAccessible::installFactory(MainWindowAccessible), true);
    Q_UNUSED(accessibleAsWindow);
    setObjectName(QStringLiteral("frmTarnwick"));
    {
        // An edit lays its text out once in the application's font as it is
        // made, before the design gives it its own: made while that font is a
        // face the design needs anyway, the system's default face is never loaded.
        const QFont application = QApplication::font();
        QFont design(QStringLiteral("Century Gothic"));
        design.setBold(true);
        design.setPixelSize(16);
        QApplication::setFont(design);
        setFont(design);
        ui->setupUi(this);
        QApplication::setFont(application);
    }
    ApplyDesignFonts(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(577, 413);
    move(FormStorage::kDesignPosition);

    tmrCountDown->setObjectName(QStringLiteral("tmrCountDown"));
    tmrCountDown->setInterval(1000);
    if (!services_.steadyClock) {
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        services_.steadyClock = [steady] { return steady->elapsed(); };
    }
    tmrStat->setObjectName(QStringLiteral("tmrStat"));
    tmrStat->setInterval(2500);
    sysStor = new FormStorage(this, ui->txtName, ui->chkSound, ui->chkTimed);
    actGridWords->setObjectName(QStringLiteral("actGridWords"));
    actGridWords->setShortcut(Qt::Key_F3);
    actGridWords->setEnabled(false);
    addAction(actGridWords);
    actStatistics->setObjectName(QStringLiteral("actStatistics"));
    actStatistics->setShortcut(Qt::Key_F4);
    actStatistics->setToolTip(QStringLiteral("Your past games: figures, charts and each game's words (F4)"));
    addAction(actStatistics);
    actTodaysGrid->setObjectName(QStringLiteral("actTodaysGrid"));
    actTodaysGrid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actTodaysGrid->setToolTip(QStringLiteral("A game on the grid every player gets today (Ctrl+D)"));
    addAction(actTodaysGrid);
    actPause->setObjectName(QStringLiteral("actPause"));
    actPause->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_Pause)});
    actPause->setToolTip(QStringLiteral("Hide the letters and hold the clock; the same key goes on (Ctrl+P)"));
    addAction(actPause);
    actCopyResult->setObjectName(QStringLiteral("actCopyResult"));
    actCopyResult->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    actCopyResult->setToolTip(
        QStringLiteral("Copy a line with your last game on today's grid, to share (Ctrl+Shift+C)"));
    actCopyResult->setEnabled(false);
    addAction(actCopyResult);
    actKeys->setObjectName(QStringLiteral("actKeys"));
    actKeys->setShortcut(Qt::Key_F1);
    actKeys->setToolTip(QStringLiteral("Every key and mouse action of the game (F1)"));
    addAction(actKeys);
    // The menu of the grid and the word list, wherever the focus is.
    actShowMenu->setObjectName(QStringLiteral("actShowMenu"));
    actShowMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    addAction(actShowMenu);
    actStatisticsAll->setObjectName(QStringLiteral("actStatisticsAll"));
    actStatisticsAll->setToolTip(QStringLiteral("Your past games in every language"));
    mnuLanguage->setObjectName(QStringLiteral("mnuLanguage"));
    mnuLanguage->menuAction()->setObjectName(QStringLiteral("actLanguage"));
    mnuLanguage->setToolTipsVisible(true);
    for (const tarnwick::Language& language : tarnwick::Languages()) {
        QAction* action = mnuLanguage->addAction(QString::fromUtf8(language.name.data(), qsizetype(language.name.size())));
        action->setObjectName(QStringLiteral("actLanguage_") + QLatin1String(language.id.data(), qsizetype(language.id.size())));
        action->setToolTip(QStringLiteral("Play the next game in this language, with its letters, word list and score table"));
        action->setCheckable(true);
        action->setChecked(&language == language_);
        grpLanguage->addAction(action);
        connect(action, &QAction::triggered, this, [this, &language] { actLanguageClick(language); });
    }
    // Opened on the language in use, not on the first: the menu makes its first item current
    // after it shows, so this waits for that.
    connect(mnuLanguage, &QMenu::aboutToShow, this, [this] {
        QTimer::singleShot(0, mnuLanguage, [this] {
            if (QAction* current = grpLanguage->checkedAction())
                mnuLanguage->setActiveAction(current);
        });
    });
    lblAnnouncement = new QLabel(this);
    lblAnnouncement->setObjectName(QStringLiteral("lblAnnouncement"));
    lblAnnouncement->setTextFormat(Qt::PlainText);
    lblAnnouncement->setGeometry(0, 0, 0, 0);  // for the ear alone
    lblAnnouncement->hide();
    history_ = std::make_unique<history::HistoryRecorder>(services_.history, [steady = services_.steadyClock] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(steady()));
    });
    // Games a quit, a signal or a crash left waiting go in soon after the start, not at its cost.
    QTimer::singleShot(kWaitingGamesDelayMs, this, [this] {
        if (history_->MayHaveWaiting())
            KeepWaitingGames();
    });

    if (!services_.sounds) {
        auto speakers = std::make_unique<SpeakerCues>();
        speakers->loadWhenIdle(this);
        ownSounds_ = std::move(speakers);
        services_.sounds = ownSounds_.get();
    }
    if (!services_.highscores) {
        ownHighscores_ =
            std::make_unique<HighscoreStore>(HighscoreStore::BesideExecutable(), HighscoreStore::PerUserFile());
        services_.highscores = ownHighscores_.get();
    }

    connect(ui->btnGenerate, &QPushButton::clicked, this, &TfrmTarnwick::btnGenerateClick);
    connect(ui->btnShuffle, &QPushButton::clicked, this, &TfrmTarnwick::btnShuffleClick);
    connect(ui->sgLetterGrid, &TLetterGrid::selectCell, this, &TfrmTarnwick::sgLetterGridSelectCell);
    connect(ui->sgLetterGrid, &TLetterGrid::drawCell, this, &TfrmTarnwick::sgLetterGridDrawCell);
    connect(ui->sgLetterGrid, &TLetterGrid::doubleClicked, this, &TfrmTarnwick::sgLetterGridDblClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmTarnwick::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfrmTarnwick::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfrmTarnwick::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TfrmTarnwick::Button4Click);
    connect(tmrCountDown, &QTimer::timeout, this, &TfrmTarnwick::tmrCountDownTimer);
    connect(tmrStat, &QTimer::timeout, this, &TfrmTarnwick::tmrStatTimer);
    connect(actGridWords, &QAction::triggered, this, &TfrmTarnwick::ShowGridWords);
    connect(actStatistics, &QAction::triggered, this, &TfrmTarnwick::ShowStatistics);
    connect(actTodaysGrid, &QAction::triggered, this, &TfrmTarnwick::actTodaysGridClick);
    connect(actPause, &QAction::triggered, this, &TfrmTarnwick::actPauseClick);
    connect(actCopyResult, &QAction::triggered, this, &TfrmTarnwick::actCopyResultClick);
    connect(actKeys, &QAction::triggered, this, &TfrmTarnwick::actKeysClick);
    connect(actShowMenu, &QAction::triggered, this, &TfrmTarnwick::actShowMenuClick);
    connect(actStatisticsAll, &QAction::triggered, this, [this] { ShowStatisticsOf(true); });
    connect(ui->chkTimed, &QCheckBox::toggled, this, [this](bool timed) {
        if (!timed) {
            history_->ClockStood();
            ShowDayInTitle();
        }
    });
    connect(ui->chkSound, &QCheckBox::toggled, this, [this](bool on) { services_.sounds->setWanted(on); });
    ui->txtWord->installEventFilter(this);
    ui->sgLetterGrid->installEventFilter(this);
    for (QPushButton* button : {ui->Button1, ui->btnGenerate, ui->btnShuffle, ui->Button3, ui->Button2})
        button->installEventFilter(this);
    ui->txtWord->setFocus();
    KeepIndicatorVisible(ui->chkSound);
    KeepIndicatorVisible(ui->chkTimed);

    // As at any handler, a failure is reported and the window is still made.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromLocal8Bit(e.what()));
    }
}

TfrmTarnwick::~TfrmTarnwick() = default;

void TfrmTarnwick::setVisible(bool visible)
{
    if (visible && !settingsRestored_) {
        settingsRestored_ = true;
        sysStor->restore();
        services_.sounds->setWanted(ui->chkSound->isChecked());
        const tarnwick::Language* chosen = tarnwick::FindLanguage(sysStor->language().toStdString());
        if (chosen && chosen != language_)
            ApplyLanguage(*chosen);
    }
    QWidget::setVisible(visible);
}

void TfrmTarnwick::closeEvent(QCloseEvent* event)
{
    QString problem = sysStor->save();
    const bool settingsFailed = !problem.isEmpty();
    HighscoreStore::Tone rowsTone = HighscoreStore::Tone::None;
    // Rows a locked or full table could not take yet get another chance; a
    // player who is there to ask decides whether to quit without them. Each language has its table.
    std::vector<HighscoreStore*> tables{services_.highscores};
    for (const auto& [id, table] : languageHighscores_)
        tables.push_back(table.get());
    for (HighscoreStore* table : tables) {
        while (table->hasPending()) {
            const QString rows = table->save({}, true);
            if (!table->hasPending() || closingOnRequest_) {
                problem += (problem.isEmpty() || rows.isEmpty() ? QString() : QStringLiteral("\n\n")) + rows;
                if (table->lastTone() > rowsTone)
                    rowsTone = table->lastTone();
                break;
            }
            const QMessageBox::StandardButton answer = AskAboutUnsavedRows(this, rows);
            if (answer == QMessageBox::Discard)
                break;
            if (answer != QMessageBox::Retry) {
                if (!problem.isEmpty())
                    ShowFailure(this, problem);
                event->ignore();
                return;
            }
        }
    }
    if (!problem.isEmpty() && !closingOnRequest_) {
        if (settingsFailed || rowsTone == HighscoreStore::Tone::Critical)
            ShowFailure(this, problem);
        else
            TellAboutRows(this, problem, rowsTone);
    }
    LeaveGame();  // quitting, or a signal to quit, ends the day's attempt as it stands
    history_->Closing();
    FormClose();
    event->accept();
}

void TfrmTarnwick::KeepOnLostDisplay()
{
    closingOnRequest_ = true;
    if (const auto keep = std::exchange(keepNamed_, nullptr)) {
        const auto* prompt = findChild<QInputDialog*>(QStringLiteral("NamePrompt"));
        keep(prompt ? prompt->textValue() : ui->txtName->text());
    }
    // Only files from here: the close's own saving, which asks nothing once closing on request.
    QCloseEvent event;
    closeEvent(&event);
}

void TfrmTarnwick::CloseOnRequest()
{
    closingOnRequest_ = true;
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Each dialog returns to the code that opened it, which goes on from
        // there (a game's row is recorded, a table saved); then look again.
        // Armed first: closing a table can open a message of its own.
        QTimer::singleShot(0, this, &TfrmTarnwick::CloseOnRequest);
        if (auto* prompt = qobject_cast<QInputDialog*>(modal))
            prompt->accept();
        else
            modal->close();
        return;
    }
    close();
}

// The grid is disabled once a game is over, so its right-clicks arrive here.
void TfrmTarnwick::contextMenuEvent(QContextMenuEvent* event)
{
    const QWidget* under = childAt(event->pos());
    if (under != ui->sgLetterGrid && under != ui->ListBox1 && !ui->ListBox1->isAncestorOf(under)) {
        QWidget::contextMenuEvent(event);
        return;
    }
    ShowGameMenu(event->globalPos());
}

void TfrmTarnwick::ShowGameMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuGame"));
    menu.setToolTipsVisible(true);
    menu.addAction(actGridWords);
    menu.addAction(actStatistics);
    if (!sysStor->language().isEmpty())
        menu.addAction(actStatisticsAll);  // only once the player has chosen a language
    menu.addAction(actTodaysGrid);
    menu.addAction(actPause);
    menu.addAction(actCopyResult);
    menu.addMenu(mnuLanguage);
    menu.addSeparator();
    menu.addAction(actKeys);
    // Heard as it opens, on its first item, as a reader hears any other menu.
    Announce("Menu");
    for (QAction* action : menu.actions()) {
        if (action->isEnabled() && !action->isSeparator()) {
            menu.setActiveAction(action);
            break;
        }
    }
    menu.exec(globalPos);
}

// By the keyboard, the menu opens at the list's current word or the grid's current cell.
void TfrmTarnwick::actShowMenuClick()
{
    QListWidget* list = ui->ListBox1;
    if (list->hasFocus() && list->currentItem()) {
        const QRect item = list->visualItemRect(list->currentItem());
        ShowGameMenu(list->viewport()->mapToGlobal(item.center()));
        return;
    }
    TLetterGrid* grid = ui->sgLetterGrid;
    const QRect cell = grid->cellRect(grid->currentColumn(), grid->currentRow());
    ShowGameMenu(grid->mapToGlobal(cell.center()));
}

bool TfrmTarnwick::eventFilter(QObject* watched, QEvent* event)
{
    // A button's Alt key would click it a tenth of a second later, as it shows the press:
    // letters typed in that moment went to a game not yet started. It clicks at once.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->click();
            return true;
        }
    }
    // Only the keys the handlers take are swallowed. Any other key, Tab above all, must go on
    // untouched: marked ignored, Tab would travel on to the window and move the focus twice.
    // A letter composed by an input method (dead keys, compose) arrives as text to commit.
    if (event->type() == QEvent::InputMethod && (watched == ui->txtWord || watched == ui->sgLetterGrid)
        && language_ != &tarnwick::English()) {
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        if (ui->sgLetterGrid->isEnabled() && !text.isEmpty())
            TypeText(text);
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        sinceKey_.start();
        if (watched == ui->txtWord)
            return txtWordKeyPress(static_cast<QKeyEvent*>(event));
        if (watched == ui->sgLetterGrid)
            return sgLetterGridKeyPress(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTarnwick::FormCreate()
{
    if (services_.wordList == u":/WORDLIST") {
        // The built-in list was counted when it was built; even its size waits for the first lookup.
        unreadList_ = services_.wordList;
        unreadListBytes_ = TARNWICK_WORDLIST_BYTES;
        setWindowTitle(QString::fromStdString(tarnwick::DictionaryCaption(TARNWICK_WORDLIST_ENTRIES)));
        return;
    }
    ReadWordList(services_.wordList);
    setWindowTitle(QString::fromStdString(tarnwick::DictionaryCaption(Dictionary)));
}

void TfrmTarnwick::actLanguageClick(const tarnwick::Language& language)
{
    // The grid takes picks only while a game runs, paused or not.
    if (ui->sgLetterGrid->isEnabled()) {
        for (QAction* action : grpLanguage->actions())
            action->setChecked(action->objectName().endsWith(u'_' + QLatin1String(language_->id.data(), qsizetype(language_->id.size()))));
        const QString reason = QStringLiteral("The language can change only between games: press Stop first");
        PlayCue(Cue::Horn);
        ui->lblStatus->setText(reason);
        TellOutcome(reason);
        tmrStat->start();
        return;
    }
    sysStor->setLanguage(QString::fromLatin1(language.id.data(), qsizetype(language.id.size())));
    if (&language != language_)
        ApplyLanguage(language);
    const std::size_t entries = ListEntries();  // counted as the caption counts them, less one
    Announce(tarnwick::LanguageAnnouncement(language.name, entries > 0 ? entries - 1 : 0));
}

// The entries of the list in use, as counted when it was built while it is not read yet.
std::size_t TfrmTarnwick::ListEntries() const
{
    if (unreadList_.isEmpty())
        return Dictionary.Count();
    if (unreadList_ == u":/WORDLIST")
        return TARNWICK_WORDLIST_ENTRIES;
    for (const LanguageListSize& size : kLanguageListSizes) {
        if (LanguageId() == QLatin1String(size.id))
            return size.entries;
    }
    return Dictionary.Count();
}

// The list is read where it lies and counted when it was built, as the English one is:
// choosing a language costs no more than the start did.
void TfrmTarnwick::ApplyLanguage(const tarnwick::Language& language)
{
    language_ = &language;
    const QString id = QString::fromLatin1(language.id.data(), qsizetype(language.id.size()));
    for (QAction* action : grpLanguage->actions())
        action->setChecked(action->objectName() == QStringLiteral("actLanguage_") + id);
    solver_.reset();
    unreadList_.clear();
    Dictionary.Clear();
    // The last grid was another language's: its words are not this list's to judge.
    Game = tarnwick::Game();
    ui->sgLetterGrid->setCells(QString());
    ShowLastPick();
    UpdateGridWordsAction();
    const bool english = &language == &tarnwick::English();
    // Only the other languages have letters an input method composes.
    ui->txtWord->setAttribute(Qt::WA_InputMethodEnabled, !english);
    ui->sgLetterGrid->setAttribute(Qt::WA_InputMethodEnabled, !english);
    setWindowTitle(QStringLiteral("Tarnwick"));
    caption_.clear();  // the day's title is built on this list's caption, not the last one's
    try {
        if (english) {
            FormCreate();
            return;
        }
        const QString path = WordListOf(language);
        for (const LanguageListSize& size : kLanguageListSizes) {
            if (id == QLatin1String(size.id)) {
                unreadList_ = path;
                unreadListBytes_ = size.bytes;
                setWindowTitle(QString::fromStdString(tarnwick::DictionaryCaption(size.entries)));
                return;
            }
        }
        ReadWordList(path);
        setWindowTitle(QString::fromStdString(tarnwick::DictionaryCaption(Dictionary)));
    } catch (const std::exception& e) {
        ShowFailure(this, QString::fromLocal8Bit(e.what()));
    }
}

HighscoreStore& TfrmTarnwick::Highscores()
{
    if (language_ == &tarnwick::English())
        return *services_.highscores;
    std::unique_ptr<HighscoreStore>& table = languageHighscores_[std::string(language_->id)];
    if (!table)
        table = services_.highscores->StoreForLanguage(LanguageId());
    return *table;
}

void TfrmTarnwick::FormClose()
{
    unreadList_.clear();
    Dictionary.Clear();
}

// Embedded data lives as long as the program: an uncompressed list is read where it lies.
void TfrmTarnwick::ReadWordList(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        throw std::runtime_error("The word list " + path.toStdString() + " could not be read.");
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        const QByteArray bytes = resource.uncompressedData();
        Dictionary.Load({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    } else {
        Dictionary.LoadInPlace({reinterpret_cast<const char*>(resource.data()), static_cast<std::size_t>(resource.size())});
    }
}

const tarnwick::Dictionary& TfrmTarnwick::Words()
{
    if (!unreadList_.isEmpty()) {
        const QString path = std::exchange(unreadList_, QString());
        ReadWordList(path);
        // Counted on another list than the one embedded: the caption says what this one holds.
        if (QResource(path).size() != qint64(unreadListBytes_)) {
            setWindowTitle(QString::fromStdString(tarnwick::DictionaryCaption(Dictionary)));
            caption_.clear();
            ShowDayInTitle();
        }
    }
    return Dictionary;
}

void TfrmTarnwick::btnGenerateClick()
{
    LeaveGame();
    SeedRandom();
    Game.Generate(Random, language_->letters);
    StartedGame({});
}

// A game on the letters every player gets today; Shuffle stays as random as ever.
void TfrmTarnwick::actTodaysGridClick()
{
    if (Game.Running()) {
        // Held like any other window: the question costs no seconds and shows no letters.
        const int answer = ShowDialogPaused([this] {
            auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Tarnwick"),
                                                     QStringLiteral("End the current game?"),
                                                     QMessageBox::Yes | QMessageBox::No, this);
            box->setObjectName(QStringLiteral("msgEndGame"));
            box->setDefaultButton(QMessageBox::No);
            box->setEscapeButton(QMessageBox::No);
            return box;
        });
        if (answer != QMessageBox::Yes)
            return;
    }
    LeaveGame();
    const QDate today = QDate::currentDate();
    SeedRandom();
    Game.Start(tarnwick::DailyLetters({today.year(), today.month(), today.day()}, language_->letters));
    StartedGame(today);
}

void TfrmTarnwick::SeedRandom()
{
    Random.seed(static_cast<tarnwick::RandomEngine::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
}

// The rest of a Generate: the new game shown, the clock on. @p day: the day whose grid it is, or null.
void TfrmTarnwick::StartedGame(const QDate& day)
{
    // A word left from before lies on no walk of this grid; typing goes on where it works.
    EmptyWordBox();
    if (focusWidget() != ui->sgLetterGrid)
        ui->txtWord->setFocus();
    ui->sgLetterGrid->setEnabled(true);
    ui->sgLetterGrid->setCells(QString::fromLatin1(Game.Cells()));
    ShowLastPick();
    ShowScore();
    ui->ListBox1->clear();
    ShowPause();
    RestoreClockInterval();
    // The game's seconds, and the timer's with them, begin now.
    seconds_.Reset();
    seconds_.Run(services_.steadyClock());
    tmrCountDown->start();
    // The shared line names any language but English, as its players call it.
    const QString name = QString::fromUtf8(language_->name.data(), qsizetype(language_->name.size()));
    const QString trouble =
        history_->Started(QDateTime::currentDateTimeUtc(), ui->chkTimed->isChecked(), day, LanguageId(),
                          language_ == &tarnwick::English() ? std::string()
                                                            : name.section(QStringLiteral(" ("), 0, 0).toStdString());
    if (!trouble.isEmpty())
        TellHistory(trouble);
    ShowDayInTitle();
    UpdateGridWordsAction();
    const QDate today = history_->Day();
    Announce(tarnwick::StartAnnouncement(ui->chkTimed->isChecked(), Game.SecondsLeft(),
                                         today.isValid() ? today.toString(Qt::ISODate).toStdString() : std::string(),
                                         history_->Practice()));
}

// A game left unfinished: the day's one attempt still counts, with the score it has.
void TfrmTarnwick::LeaveGame()
{
    if (!Game.Running() || !history_->Attempt())
        return;
    QString report;
    try {
        report = history_->Left(Game, ui->txtName->text(), GridSolver(), QDateTime::currentDateTimeUtc());
    } catch (const std::exception&) {
        report = QStringLiteral("The game history could not keep this game.");
    }
    actCopyResult->setEnabled(!history_->ResultLine().isEmpty());
    TellHistory(report);
}

// While a game on the day's grid runs, the title says whether it counts.
void TfrmTarnwick::ShowDayInTitle()
{
    if (caption_.isEmpty())
        caption_ = windowTitle();
    const QDate day = Game.Running() ? history_->Day() : QDate();
    if (!day.isValid()) {
        setWindowTitle(caption_);
        return;
    }
    setWindowTitle(caption_ + QStringLiteral(" \u2013 Today's grid, %1: this game is %2")
                                  .arg(day.toString(Qt::ISODate),
                                       history_->Practice() ? QStringLiteral("practice")
                                       : history_->Unsure() ? QStringLiteral("your result if none is kept yet (the history cannot be read now)")
                                                            : QStringLiteral("your result")));
}

void TfrmTarnwick::btnShuffleClick()
{
    Game.Shuffle(Random);
    ui->sgLetterGrid->setCells(QString::fromLatin1(Game.Cells()));
    ui->sgLetterGrid->repaint();
    if (!Game.Cells().empty())
        Announce("Letters shuffled");
}

void TfrmTarnwick::sgLetterGridSelectCell(int column, int row)
{
    if (!Game.Pick({column, row}))
        return;
    PlayCue(Cue::Click);
    AppendToWord(ui->sgLetterGrid->cellText(column, row));
    ShowLastPick();
}

// setText, not clear(): clear() is an edit that can be undone, so the box would keep every letter
// of the session as undo steps, though a read-only box never undoes; setText forgets them.
void TfrmTarnwick::EmptyWordBox()
{
    ui->txtWord->setText(QString());
}

// Inserted at the end rather than set whole, so a screen reader speaks the new letter, not the word again.
void TfrmTarnwick::AppendToWord(const QString& letter)
{
    ui->txtWord->end(false);
    ui->txtWord->insert(letter);
}

void TfrmTarnwick::sgLetterGridDrawCell(QPainter* painter, int column, int row, const QRect& rect)
{
    const bool near = tarnwick::CellIsNeighbour(Game.LastCell(), {column, row});
    gridpaint::PaintLetterCell(*painter, rect, column, row, ui->sgLetterGrid->cellText(column, row),
                               ui->sgLetterGrid->font(), near ? QColor(255, 0, 0) : QColor(Qt::black));
}

void TfrmTarnwick::sgLetterGridDblClick()
{
    SubmitWord();
}

bool TfrmTarnwick::txtWordKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return TraceKey(event);  // the box is read-only: typing builds the word through the game
    SubmitWord();
    event->accept();
    return true;
}

bool TfrmTarnwick::sgLetterGridKeyPress(QKeyEvent* event)
{
    // Enter submits as a double-click does, for a player without a mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        sgLetterGridDblClick();
        event->accept();
        return true;
    }
    return TraceKey(event);
}

// The word box holds the traced word: a new game empties it.
bool TfrmTarnwick::TraceKey(QKeyEvent* event)
{
    // The grid is enabled only while a game runs; with Ctrl, Alt or Meta a key is a command.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (!ui->sgLetterGrid->isEnabled() || Game.Paused()) {
        // Not "No Q on the grid", which would tell what the cover hides, nor the empty box's
        // "Only words 3 letters…" at the Enter that follows: why nothing is taken.
        if (event->text().isEmpty() || !event->text()[0].isLetter())
            return false;
        TellAside(Text(ui->sgLetterGrid->isEnabled() ? tarnwick::kPausedText : tarnwick::kNoGameText));
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        Game.Backspace();
        ui->txtWord->end(false);
        ui->txtWord->backspace();
        ShowWalk();
    } else if (event->key() == Qt::Key_Escape) {
        Game.ClearWord();
        EmptyWordBox();
        ShowWalk();
    } else {
        const QString text = event->text();
        if (language_ != &tarnwick::English()) {
            if (!TypeText(text))
                return false;
            event->accept();
            return true;
        }
        const QChar letter = text.size() == 1 ? text[0].toUpper() : QChar();
        if (letter < u'A' || letter > u'Z')
            return false;
        if (Game.Type(char(letter.unicode()))) {
            PlayCue(Cue::Click);
            AppendToWord(letter);
            ShowWalk();
        } else {
            RefuseLetter(letter);
        }
    }
    event->accept();
    return true;
}

// Each letter of the folded text is typed in turn (a sharp s is two); anything but letters is not taken.
bool TfrmTarnwick::TypeText(const QString& text)
{
    const std::string tiles = tarnwick::SpellTiles(*language_, text.toStdU32String());
    if (tiles.empty()
        || !std::all_of(tiles.begin(), tiles.end(), [this](char c) { return tarnwick::HasLetter(*language_, c); }))
        return false;
    for (const char c : tiles) {
        const QChar letter(static_cast<unsigned char>(c));  // ISO-8859-1 is Unicode's first 256
        if (!Game.Type(c)) {
            RefuseLetter(letter);
            break;
        }
        PlayCue(Cue::Click);
        AppendToWord(letter);
        ShowWalk();
    }
    return true;
}

// The grid's red block and current cell follow the last cell of the walk shown for the word.
void TfrmTarnwick::ShowWalk()
{
    ShowLastPick();  // first, so the cell announced next is told as the last pick
    const tarnwick::Cell last = Game.LastCell();
    if (last != tarnwick::kNoCell)
        ui->sgLetterGrid->setCurrentCell(last.column, last.row);
}

// Heard as a refused word is, and read in the status line until it clears.
void TfrmTarnwick::RefuseLetter(QChar letter)
{
    const QString reason = Game.Word().empty() ? QStringLiteral("No %1 on the grid").arg(letter)
                                               : QStringLiteral("No %1 next to the word").arg(letter);
    PlayCue(Cue::Horn);
    ui->lblStatus->setText(reason);
    TellOutcome(reason);
    tmrStat->start();  // the reason gets its full time, even just after a submission
}

// A letter typed where no game takes it: told once for the word, and kept for its Enter.
void TfrmTarnwick::TellAside(const QString& why)
{
    if (!typedAside_ || ui->lblStatus->text() != why) {
        ui->lblStatus->setText(why);
        TellOutcome(why);
    }
    typedAside_ = true;
    tmrStat->start();
}

void TfrmTarnwick::Button1Click()
{
    SubmitWord();
}

void TfrmTarnwick::SubmitWord()
{
    const std::string typed = language_ == &tarnwick::English()
        ? ui->txtWord->text().toStdString()
        : tarnwick::SpellTiles(*language_, ui->txtWord->text().toStdU32String());
    const auto result = Game.Submit(typed, Words());
    ShowLastPick();
    const Verdict verdict = result.submission.verdict;
    // The Enter after letters no game took: why they were not taken stands.
    const bool aside = std::exchange(typedAside_, false) && verdict == Verdict::TooShort && typed.empty();
    if (verdict == Verdict::Accepted) {
        ui->ListBox1->addItem(QString::fromLatin1(result.submission.word));
        if (result.newLongest)
            ui->lblLongestWord->setText(QStringLiteral("Longest Word: ") + QString::fromLatin1(Game.LongestWord()));
    } else if (!aside) {
        ui->lblStatus->setText(StatusText(verdict));
    }
    if (const auto cue = CueFor(verdict))
        PlayCue(*cue);
    EmptyWordBox();
    ShowScore();
    if (!aside)
        TellOutcome(Text(tarnwick::OutcomeAnnouncement(result.submission, Game.Score())));
    ui->txtWord->setFocus();
    Enable(tmrStat);
}

// Orca drops every change of a description, and reads no change of an unfocused label:
// an outcome is a notification, heard once each, the same refusal again too.
void TfrmTarnwick::TellOutcome(const QString& outcome)
{
    Announce(outcome.toStdString());
}

// Heard wherever the focus is, as a notification shown (see LabelAccessible).
void TfrmTarnwick::Announce(const std::string& text)
{
    if (text.empty())
        return;
    lblAnnouncement->hide();
    lblAnnouncement->setText(QString::fromStdString(text));
    lblAnnouncement->show();
}

// Repaints the grid, whose walk, red block and screen-reader text follow the word being built.
void TfrmTarnwick::ShowLastPick()
{
    QList<QPoint> walk;
    for (const tarnwick::Cell& cell : Game.Path())
        walk.append(QPoint(cell.column, cell.row));
    ui->sgLetterGrid->setWalk(walk);
    const tarnwick::Cell last = Game.LastCell();
    ui->sgLetterGrid->setLastPick({last.column, last.row});
}

void TfrmTarnwick::ShowScore()
{
    ui->lblScore->setText(QStringLiteral("Score: ") + QString::number(Game.Score()));
    ui->lblScore->adjustSize();
}

void TfrmTarnwick::tmrStatTimer()
{
    // setText, not clear(): only setText tells a screen reader that the line changed.
    ui->lblStatus->setText(QString());
    TellOutcome(QString());
    tmrStat->stop();
}

void TfrmTarnwick::tmrCountDownTimer()
{
    RestoreClockInterval();  // the rest of a held second is over: whole seconds again
    // Every second the letters were shown counts, however long the program stood still since the last
    // tick; with Timed off they pass uncounted.
    const std::int64_t seconds = seconds_.Count(services_.steadyClock());
    if (!ui->chkTimed->isChecked() || seconds == 0)
        return;
    bool timeUp = false;
    for (std::int64_t second = 0; second < seconds && !timeUp; ++second)
        timeUp = Game.Tick();
    const tarnwick::ClockFace face = tarnwick::FaceFor(Game.SecondsLeft());
    ui->lblTimer->setText(QString::fromStdString(face.text));
    clockRed_ = face.red;
    ShowClockColour();
    Announce(tarnwick::ClockAnnouncement(Game.SecondsLeft()));
    if (timeUp) {
        ui->sgLetterGrid->setEnabled(false);
        tmrCountDown->stop();
        Game.End();
        history_->Ended();
        ShowPause();
        UpdateGridWordsAction();
        PlayCue(Cue::Clap);
        EndGame(tarnwick::GameEnd::TimeUp);
    }
}

// Red as designed on a pale window, a red that reads on any other; otherwise the window's own text colour,
// which follows a change of theme.
void TfrmTarnwick::ShowClockColour()
{
    QPalette palette;
    if (clockRed_) {
        palette = ui->lblTimer->palette();
        palette.setColor(QPalette::WindowText, ReadableOn(QColor(255, 0, 0), BackgroundOf(ui->lblTimer)));
    }
    ui->lblTimer->setPalette(palette);
}

void TfrmTarnwick::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ShowClockColour();
}

void TfrmTarnwick::Button4Click()
{
    tmrCountDown->stop();
    Game.End();
    history_->Ended();
    ShowPause();
    PlayCue(Cue::Clap);
    EndGame(tarnwick::GameEnd::Stopped);
    ui->sgLetterGrid->setEnabled(false);
    UpdateGridWordsAction();
}

// Told first, so a listener knows the game is over, and how it went, before the prompt opens.
void TfrmTarnwick::EndGame(tarnwick::GameEnd how)
{
    const std::string told = tarnwick::EndAnnouncement(how, Game.Score(), Game.FoundWords().size());
    Announce(told);
    ShowDayInTitle();
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    const auto giveBack = qScopeGuard([this] { GiveBackMemory(); });  // made first, so run once the table is gone
    const auto dialog = std::make_unique<TfrmHighscore>(Highscores(), this);
    const auto keep = [&](const QString& name) {
        ui->txtName->setText(name);
        dialog->AddEntry(QString::number(Game.Score()), name, QString::fromLatin1(Game.LongestWord()));
        KeepInHistory(name, ended);
    };
    keepNamed_ = keep;
    const QString name = AskName(ui->txtName->text(), how == tarnwick::GameEnd::TimeUp);
    if (!std::exchange(keepNamed_, nullptr))
        return;  // kept already: the display went away at the prompt
    keep(name);
    if (closingOnRequest_) {
        dialog->accept();
    } else {
        new TypingGuard(dialog.get());  // an Enter meant for the prompt does not close the table
        dialog->exec();
    }
    // Not left on Stop: the next Alt+G, and the typing after it, work from here.
    ui->txtWord->setFocus();
}

// After the high-score table has the game: trouble with the history costs no
// score and holds nothing up; the status line tells it, once.
void TfrmTarnwick::KeepInHistory(const QString& name, const QDateTime& ended)
{
    if (!history_->Running())
        return;
    QString report;
    try {
        report = history_->Finished(Game, name, GridSolver(), ended);
    } catch (const std::exception&) {
        report = QStringLiteral("The game history could not keep this game.");
    }
    actCopyResult->setEnabled(!history_->ResultLine().isEmpty());
    TellHistory(report);
}

// However long the queue, the window goes on answering.
void TfrmTarnwick::KeepWaitingGames()
{
    history_->KeepWaitingAside(this, [this](const QString& report) { TellHistory(report); });
}

// The history's trouble stays in the status line until the next word; a line
// that says games wait is taken back as soon as none does.
void TfrmTarnwick::TellHistory(const QString& report)
{
    if (!report.isEmpty()) {
        tmrStat->stop();
        ui->lblStatus->setText(report);
        TellOutcome(report);
        historySaidWaiting_ = history_->Waiting() > 0;
        return;
    }
    if (!historySaidWaiting_ || history_->Waiting() > 0)
        return;
    historySaidWaiting_ = false;
    const QString done = QStringLiteral("The games that waited are now in the game history.");
    ui->lblStatus->setText(done);
    TellOutcome(done);
    tmrStat->start();
}

void TfrmTarnwick::actCopyResultClick()
{
    if (history_->ResultLine().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(history_->ResultLine());
    ui->lblStatus->setText(QStringLiteral("Result copied"));
    TellOutcome(ui->lblStatus->text());
    tmrStat->start();
}

const tarnwick::Solver& TfrmTarnwick::GridSolver()
{
    if (!solver_)
        solver_ = std::make_unique<tarnwick::Solver>(Words());
    return *solver_;
}

// How the game ended is told just before (EndGame): as the prompt's description it was heard twice.
QString TfrmTarnwick::AskName(const QString& initial, bool ranOut)
{
    QInputDialog prompt(this);
    prompt.setObjectName(QStringLiteral("NamePrompt"));
    prompt.setInputMode(QInputDialog::TextInput);
    prompt.setWindowTitle(QStringLiteral("Tarnwick"));
    prompt.setLabelText(QStringLiteral("Enter Name"));
    prompt.setTextValue(initial);
    if (auto* edit = prompt.findChild<QLineEdit*>())
        edit->setMaxLength(FormStorage::kLongestName);
    prompt.adjustSize();
    if (ranOut) {
        // Letters and an Enter typed for the last word as the clock ran out are not a name; a name typed
        // once the prompt shows is. The player is told when keys were set aside (in a line the layout,
        // made by the sizing above, takes before the buttons).
        auto* setAside = new QLabel(QStringLiteral("Keys typed as the game ended were set aside."), &prompt);
        setAside->setObjectName(QStringLiteral("lblKeysSetAside"));
        setAside->setTextFormat(Qt::PlainText);
        setAside->hide();
        if (auto* layout = qobject_cast<QBoxLayout*>(prompt.layout()))
            layout->insertWidget(layout->count() - 1, setAside);
        const auto sinceKey = std::chrono::milliseconds(sinceKey_.isValid() ? sinceKey_.elapsed() : -1);
        new TypingGuard(&prompt, sinceKey, [this, &prompt, setAside] {
            setAside->show();
            prompt.adjustSize();
            Announce(setAside->text().toStdString());  // a listener learns it too
        });
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        prompt.move(screen->availableGeometry().center() - prompt.rect().center());
    return prompt.exec() == QDialog::Accepted ? prompt.textValue() : initial;
}

int TfrmTarnwick::ShowDialogPaused(const std::function<std::unique_ptr<QDialog>()>& create)
{
    const bool wasRunning = tmrCountDown->isActive();
    HoldClock();
    // The letters stay hidden as long as the clock is held: no thinking time behind the dialog.
    Game.Hold();
    ShowPause();
    const auto release = qScopeGuard([this] {
        Game.Release();
        ShowPause();
    });
    const int result = create()->exec();
    GiveBackMemory();
    if (wasRunning)
        RunClock();
    return result;
}

// The clock stops where it stands within its second, and RunClock goes on from there:
// a held second neither restarts nor ends early.
void TfrmTarnwick::HoldClock()
{
    if (!tmrCountDown->isActive())
        return;
    tickDueMs_ = std::max(0, tmrCountDown->remainingTime());
    tmrCountDown->stop();
    seconds_.Hold(services_.steadyClock());
}

void TfrmTarnwick::RunClock()
{
    if (tmrCountDown->isActive())
        return;
    seconds_.Run(services_.steadyClock());
    if (tickDueMs_ >= 0 && tickDueMs_ < tmrCountDown->interval()) {
        if (secondInterval_ == 0)
            secondInterval_ = tmrCountDown->interval();
        tmrCountDown->start(tickDueMs_);
    } else {
        tmrCountDown->start();
    }
    tickDueMs_ = -1;
}

void TfrmTarnwick::RestoreClockInterval()
{
    tickDueMs_ = -1;
    if (secondInterval_ > 0)
        tmrCountDown->setInterval(std::exchange(secondInterval_, 0));
}

// The grid's cover follows the game: on while paused or held, off otherwise.
void TfrmTarnwick::ShowPause()
{
    QString cover;
    if (Game.PausedByPlayer())
        cover = QStringLiteral("Paused \u2013 press Ctrl+P to go on");
    else if (Game.Paused())
        cover = QStringLiteral("Paused");
    ui->sgLetterGrid->setCover(cover);
}

// Ctrl+P or the Pause key, while a game runs, timed or not.
void TfrmTarnwick::actPauseClick()
{
    if (!Game.Running())
        return;
    if (Game.TogglePause()) {
        HoldClock();
        ShowPause();
        Announce("Paused");
    } else {
        ShowPause();
        if (!Game.Paused())
            RunClock();
        Announce("Going on");
    }
}

// A closed window's memory goes back to the system, not only to the heap: the game's size is where it was.
void TfrmTarnwick::GiveBackMemory()
{
    // A dialog's standard buttons get new icons at each opening, and each icon's picture stays in
    // Qt's pixmap cache under a key of its own (about 1 kB an opening, up to the cache's 10 MB);
    // what the main window still needs there is drawn again at its next paint.
    QPixmapCache::clear();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void TfrmTarnwick::Button3Click()
{
    ShowDialogPaused([this] { return std::make_unique<TfrmHighscore>(Highscores(), this); });
}

void TfrmTarnwick::Button2Click()
{
    ShowDialogPaused([this] { return std::make_unique<TfrmAbout>(this); });
}

void TfrmTarnwick::actKeysClick()
{
    ShowDialogPaused([this] { return std::make_unique<TfrmKeys>(this); });
}

void TfrmTarnwick::UpdateGridWordsAction()
{
    // Only once a game is over (letters on a grid the ending disabled): during play,
    // paused or not, the list would give the words away.
    actGridWords->setEnabled(!ui->sgLetterGrid->isEnabled() && !Game.Cells().empty());
    const QString hint = actGridWords->isEnabled()
        ? QStringLiteral("Right-click or press F3 to see the words the grid held")
        : QString();
    ui->sgLetterGrid->setToolTip(ui->sgLetterGrid->isEnabled()
                                     ? QStringLiteral("Type a word and the grid traces it, or click its letters "
                                                      "one after another. Ctrl+arrow keys move without picking; "
                                                      "Space picks.")
                                     : hint);
    ui->ListBox1->setToolTip(hint);
}

void TfrmTarnwick::ShowGridWords()
{
    UpdateGridWordsAction();
    if (!actGridWords->isEnabled())
        return;
    const auto giveBack = qScopeGuard([this] { GiveBackMemory(); });  // made first, so run once the list is gone
    TfrmGridWords dialog(TfrmGridWords::Reviewed(GridSolver(), Game.Played()), this);
    dialog.setGridFont(ui->sgLetterGrid->font());
    connect(&dialog, &TfrmGridWords::pathShown, ui->sgLetterGrid, &TLetterGrid::setPath);
    dialog.placeBeside(this, ui->sgLetterGrid);  // the grid and its paths stay in sight
    dialog.exec();
    ui->sgLetterGrid->setPath({});
}

QString TfrmTarnwick::WordListOf(const tarnwick::Language& language) const
{
    if (&language == &tarnwick::English())
        return services_.wordList;
    return QStringLiteral(":/WORDLIST-") + QString::fromLatin1(language.id.data(), qsizetype(language.id.size()));
}

QString TfrmTarnwick::LanguageId() const
{
    return QString::fromLatin1(language_->id.data(), qsizetype(language_->id.size()));
}

void TfrmTarnwick::ShowStatistics()
{
    ShowStatisticsOf(false);
}

// The figures of the language played now, or of every language.
void TfrmTarnwick::ShowStatisticsOf(bool allLanguages)
{
    history::Store& store = history_->store();
    store.ShowOnly(allLanguages ? QString() : LanguageId());
    const auto showAll = qScopeGuard([&store] { store.ShowOnly({}); });
    const int games = store.GameCount();
    // Told now, not at the next game's end: a damaged file set aside by this read, say.
    const QString report = store.TakeReportInFull();
    if (games == 0 && (!store.lastProblem().isEmpty() || !report.isEmpty())) {
        // A history that cannot be read is not an empty one: "No games yet" would say it was lost.
        const QString why = report.isEmpty() ? store.lastProblem() : report;
        ShowDialogPaused([&] {
            auto box = std::make_unique<QMessageBox>(
                QMessageBox::Warning, QStringLiteral("Tarnwick"),
                QStringLiteral("Your past games cannot be shown.\n\n") + why, QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("msgHistoryUnread"));
            box->setTextFormat(Qt::PlainText);
            return box;
        });
        return;
    }
    if (!report.isEmpty())
        ShowDialogPaused([&] {
            auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Tarnwick"), report,
                                                     QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("msgHistoryTrouble"));
            box->setTextFormat(Qt::PlainText);
            return box;
        });
    TellHistory({});
    const stats::OpenReview review = [this](const history::GameRecord& game) { ShowPastGame(game); };
    const QStringList modules = services_.statisticsModules.isEmpty() ? stats::ModulePaths()
                                                                       : services_.statisticsModules;
    ShowDialogPaused([&] { return stats::MakeStatisticsWindow(store, review, this, modules); });
    store.Release();
    GiveBackMemory();
}

// A past game's paths are drawn on the review's own picture of its layouts, never on the grid now shown.
void TfrmTarnwick::ShowPastGame(const history::GameRecord& game)
{
    const auto giveBack = qScopeGuard([this] { GiveBackMemory(); });  // made first, so run once the review is gone
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    const QString when = game.ended.isValid()
        ? game.ended.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
        : QStringLiteral("a past game");
    // A game of another language is judged by its own list.
    const tarnwick::Language* played = tarnwick::FindLanguage(game.language.toStdString());
    tarnwick::Dictionary otherList;
    std::unique_ptr<tarnwick::Solver> otherSolver;
    if (played && played != language_) {
        const QResource resource(WordListOf(*played));
        const QByteArray bytes = resource.uncompressedData();
        otherList.Load({bytes.constData(), static_cast<std::size_t>(bytes.size())});
        otherSolver = std::make_unique<tarnwick::Solver>(otherList);
    }
    TfrmGridWords dialog(
        TfrmGridWords::Reviewed(otherSolver ? *otherSolver : GridSolver(), stats::PlayedFrom(game), when), owner);
    dialog.setGridFont(ui->sgLetterGrid->font());
    if (game.ended.isValid())
        dialog.setWindowTitle(QStringLiteral("Words of the Game of %1").arg(when));
    dialog.exec();
}

void TfrmTarnwick::PlayCue(Cue cue)
{
    if (ui->chkSound->isChecked())
        services_.sounds->play(cue);
}
