#pragma once

#include "dictionary.h"
#include "game.h"
#include "gamerecord.h"
#include "language.h"
#include "solver.h"
#include "soundcues.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

class FormStorage;
class HighscoreStore;
class QAction;
class QActionGroup;
class QDialog;
class QMenu;
class QLabel;
class QPainter;
class QTimer;
namespace Ui {
class TfrmTarnwick;
}
namespace history {
class HistoryRecorder;
class Store;
}  // namespace history

/// The main window. It owns the game and the word list; each handler reads
/// its controls, asks the game, and writes the controls back.
class TfrmTarnwick : public QWidget {
    Q_OBJECT

public:
    /// What the window reaches outside itself; tests replace them.
    struct Services {
        QString wordList = QStringLiteral(":/WORDLIST");
        SoundCues* sounds = nullptr;           ///< null: the speakers
        HighscoreStore* highscores = nullptr;  ///< null: the file beside the executable
        history::Store* history = nullptr;  ///< null: the per-user file, opened at the first game kept
        /// Where the Statistics window's module is looked for; empty: beside the game, then where installed.
        QStringList statisticsModules = {};
        /// Milliseconds of a steady clock, which the game's seconds are counted by; empty: QElapsedTimer's.
        std::function<qint64()> steadyClock = {};
    };

    TfrmTarnwick();
    explicit TfrmTarnwick(Services services, QWidget* parent = nullptr);
    ~TfrmTarnwick() override;

    /// Restores the settings the first time the window is shown.
    void setVisible(bool visible) override;

    /// Closes the window in order, as when the system asks the program to end:
    /// the name prompt of a finished game is answered with the name it shows,
    /// every open dialog is closed (an open table is saved), then the window
    /// closes and saves the settings.
    void CloseOnRequest();

    /// Keeps on disk what a close would, at once and asking nothing, for a
    /// display that went away: Qt ends the program as soon as this returns.
    /// A finished game at the name prompt is kept with the name it shows.
    void KeepOnLostDisplay();

    /// The language played now.
    [[nodiscard]] const tarnwick::Language& language() const { return *language_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void btnGenerateClick();
    void btnShuffleClick();
    void sgLetterGridSelectCell(int column, int row);
    void sgLetterGridDrawCell(QPainter* painter, int column, int row, const QRect& rect);
    void sgLetterGridDblClick();
    /// True when the key was taken: Enter submits, and the keys of TraceKey.
    bool txtWordKeyPress(QKeyEvent* event);
    bool sgLetterGridKeyPress(QKeyEvent* event);
    /// While a game runs: a letter extends the word, Backspace shortens it,
    /// Escape clears it. True when the key was one of them.
    bool TraceKey(QKeyEvent* event);
    void Button1Click();
    void tmrCountDownTimer();
    void Button4Click();
    void tmrStatTimer();
    void Button3Click();
    void Button2Click();
    void actTodaysGridClick();
    void actPauseClick();
    void actCopyResultClick();
    void actKeysClick();
    void actShowMenuClick();
    /// Between games: plays in @p language from the next game on. During a game: refused, and the status line says why.
    void actLanguageClick(const tarnwick::Language& language);
    void ApplyLanguage(const tarnwick::Language& language);
    /// The high-score table of the language played now.
    HighscoreStore& Highscores();
    /// Typing outside A to Z: the text a key or an input method gives, folded into the language's letters.
    bool TypeText(const QString& text);
    void ShowStatisticsOf(bool allLanguages);
    /// The id of the language played now, as the history and the score files know it.
    [[nodiscard]] QString LanguageId() const;
    /// Where the word list of @p language is kept.
    [[nodiscard]] QString WordListOf(const tarnwick::Language& language) const;

    void SubmitWord();
    void EndGame(tarnwick::GameEnd how);
    void SeedRandom();
    void StartedGame(const QDate& day);
    void LeaveGame();
    void ShowDayInTitle();
    void KeepInHistory(const QString& name, const QDateTime& ended);
    void KeepWaitingGames();
    void TellHistory(const QString& report);
    const tarnwick::Solver& GridSolver();
    /// @p ranOut: the clock ended the game, maybe as the player typed; not a Stop.
    QString AskName(const QString& initial, bool ranOut);
    static void GiveBackMemory();
    int ShowDialogPaused(const std::function<std::unique_ptr<QDialog>()>& create);
    void HoldClock();
    void RunClock();
    void RestoreClockInterval();
    void ShowPause();
    void PlayCue(Cue cue);
    void ShowScore();
    void ShowClockColour();
    void TellOutcome(const QString& outcome);
    void TellAside(const QString& why);
    [[nodiscard]] std::size_t ListEntries() const;
    void Announce(const std::string& text);
    void ShowGameMenu(const QPoint& globalPos);
    void ShowLastPick();
    void ShowWalk();
    void AppendToWord(const QString& letter);
    void EmptyWordBox();
    void RefuseLetter(QChar letter);
    void ShowGridWords();
    void ShowStatistics();
    void ShowPastGame(const history::GameRecord& game);
    void UpdateGridWordsAction();
    const tarnwick::Dictionary& Words();
    void ReadWordList(const QString& path);

    std::unique_ptr<Ui::TfrmTarnwick> ui;
    QTimer* tmrCountDown;
    QTimer* tmrStat;
    FormStorage* sysStor;
    QAction* actGridWords;
    QAction* actStatistics;
    QAction* actTodaysGrid;
    QAction* actPause;
    QAction* actCopyResult;
    QAction* actKeys;
    QAction* actShowMenu;
    QAction* actStatisticsAll;
    QMenu* mnuLanguage;
    QActionGroup* grpLanguage;
    QLabel* lblAnnouncement;

    std::unique_ptr<SoundCues> ownSounds_;
    std::unique_ptr<HighscoreStore> ownHighscores_;
    std::map<std::string, std::unique_ptr<HighscoreStore>> languageHighscores_;  // by language id, once played
    const tarnwick::Language* language_ = &tarnwick::English();
    Services services_;
    bool settingsRestored_ = false;
    bool clockRed_ = false;
    QString caption_;  // the window's title without the day's grid
    int tickDueMs_ = -1;  // what was left of the clock's second when it was held; -1: none held
    int secondInterval_ = 0;  // the clock's own interval while it runs out a held second; 0: none
    QElapsedTimer sinceKey_;  // since the last key typed into the game; invalid before one
    tarnwick::SteadySeconds seconds_;  // the time the clock ran with the letters shown, as the steady clock tells it
    bool closingOnRequest_ = false;  // no dialog waits for the player any more
    std::function<void(const QString&)> keepNamed_;  // while the prompt is open: keeps the game with a name
    std::unique_ptr<tarnwick::Solver> solver_;  // built the first time the grid's words are shown
    std::unique_ptr<history::HistoryRecorder> history_;
    bool historySaidWaiting_ = false;  // the status line says games wait for the history
    bool typedAside_ = false;          // letters typed where no game took them, since the last Enter

    // The game state.
    tarnwick::Dictionary Dictionary;
    // A list counted when it was built (the built-in one, a language's) until its
    // first lookup: its resource is found, and any of its pages read, only then.
    QString unreadList_;
    std::size_t unreadListBytes_ = 0;
    tarnwick::Game Game;
    tarnwick::RandomEngine Random;
};
