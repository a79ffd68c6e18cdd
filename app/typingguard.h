#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <cstdint>

/// When the keys of a window that has just opened start to count: once the
/// keyboard has been still for a moment since it showed. A key that comes
/// sooner was pressed before the player could have seen the window (typed on
/// while a game ended, waiting in the queue, a second Enter meant for the
/// window before); it is dropped, and the still moment starts again.
class KeySettling {
public:
    explicit KeySettling(std::int64_t settleMs)
        : settleMs_(settleMs)
    {
    }

    /// The window is on the screen at @p nowMs.
    void Shown(std::int64_t nowMs);
    /// Whether a key pressed at @p nowMs would count, without counting it.
    [[nodiscard]] bool WouldCount(std::int64_t nowMs) const;
    /// Whether a key pressed at @p nowMs counts; once one has, every later one does.
    bool Counts(std::int64_t nowMs);

private:
    std::int64_t settleMs_;
    std::int64_t stillSince_ = 0;
    bool shown_ = false;
    bool open_ = false;
};

/// Keeps keys typed in a hurry out of a dialog: from its making until it is
/// destroyed, a key press (or the shortcut it would trigger) reaching the
/// dialog or one of its controls counts only as KeySettling allows.
class TypingGuard final : public QObject {
public:
    /// A still moment long enough to notice a window and answer it, and longer
    /// than the gaps of a player typing on.
    static constexpr std::chrono::milliseconds kSettle{500};

    explicit TypingGuard(QWidget* dialog);
    ~TypingGuard() override;

    /// The still moment asked of every guard made from now on (tests lengthen it).
    static void setSettleTime(std::chrono::milliseconds settle);
    [[nodiscard]] static std::chrono::milliseconds settleTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool Inside(QObject* object) const;

    QWidget* dialog_;
    QElapsedTimer clock_;
    KeySettling settling_;
    bool painted_ = false;
};
