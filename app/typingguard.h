#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>

/// When the keys of a window that has just opened start to count: once the
/// keyboard has been still for a moment, and no sooner than a player could
/// answer the window after it showed. A key that comes sooner was pressed
/// before the player could have seen the window (typed on while a game ended,
/// waiting in the queue, a second Enter meant for the window before); it is
/// set aside, and the still moment starts again.
class KeySettling {
public:
    /// @p reactMs: how soon after the showing a key counts at the earliest;
    /// @p stillMs: how long the keyboard must have been still since the last key set aside.
    KeySettling(std::int64_t reactMs, std::int64_t stillMs)
        : reactMs_(reactMs)
        , stillMs_(stillMs)
    {
    }
    /// Both moments the same.
    explicit KeySettling(std::int64_t settleMs)
        : KeySettling(settleMs, settleMs)
    {
    }

    /// The last key before the window, pressed at @p atMs: keys that follow it
    /// sooner than the still moment go on typing what it began.
    void KeyBefore(std::int64_t atMs);
    /// The window is on the screen at @p nowMs.
    void Shown(std::int64_t nowMs);
    /// Whether a key pressed at @p nowMs would count, without counting it.
    [[nodiscard]] bool WouldCount(std::int64_t nowMs) const;
    /// Whether a key pressed at @p nowMs counts; once one has, every later one does.
    bool Counts(std::int64_t nowMs);
    /// Whether a key pressed in the window was set aside.
    [[nodiscard]] bool SetAside() const { return setAside_; }

private:
    std::int64_t reactMs_;
    std::int64_t stillMs_;
    std::int64_t shownAt_ = 0;
    std::int64_t lastKey_ = 0;
    bool hasLastKey_ = false;
    bool shown_ = false;
    bool open_ = false;
    bool setAside_ = false;
};

/// Keeps keys typed in a hurry out of a dialog: from its making until it is
/// destroyed, a key press (or the shortcut it would trigger) reaching the
/// dialog or one of its controls counts only as KeySettling allows.
class TypingGuard final : public QObject {
public:
    /// A still moment long enough to notice a window and answer it, and longer
    /// than the gaps of a player typing on.
    static constexpr std::chrono::milliseconds kSettle{500};
    /// A name prompt's keys: sooner than this after it shows, a key was pressed before the
    /// player saw it; a name typed at once, from about a quarter of a second, counts.
    static constexpr std::chrono::milliseconds kReact{200};
    /// The keyboard still this long ends a run of typing (a player's keys come 100 to 200 ms apart).
    static constexpr std::chrono::milliseconds kStill{300};

    /// Every key counts only once the keyboard has been still for the settle time since the dialog showed.
    explicit TypingGuard(QWidget* dialog);
    /// For a prompt that opens as the player may be typing: keys from kReact after it shows count,
    /// unless they go on a run of typing that began before it (its last key @p sinceLastKey ago;
    /// negative: none); those are set aside until the keyboard has been still for the still time.
    /// @p setAside is called once, at the first key set aside.
    TypingGuard(QWidget* dialog, std::chrono::milliseconds sinceLastKey, std::function<void()> setAside);
    ~TypingGuard() override;

    /// The still moment asked of every guard made from now on (tests lengthen it).
    static void setSettleTime(std::chrono::milliseconds settle);
    [[nodiscard]] static std::chrono::milliseconds settleTime();
    /// The still moment that ends a run of typing, for every prompt's guard made from now on (tests lengthen it).
    static void setStillTime(std::chrono::milliseconds still);
    [[nodiscard]] static std::chrono::milliseconds stillTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool Inside(QObject* object) const;

    QWidget* dialog_;
    QElapsedTimer clock_;
    KeySettling settling_;
    std::function<void()> setAside_;
    bool painted_ = false;
};
