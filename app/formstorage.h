#pragma once

#include <QObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

#include <utility>

class QCheckBox;
class QLineEdit;
class QWidget;

/// The player's settings: the last name, Play Sound, Timed and the main
/// window's placement. Every key and default lives here. Values are restored
/// into the controls when the window is first shown and saved when it closes;
/// the game itself only ever reads the controls.
class FormStorage : public QObject {
    Q_OBJECT

public:
    static constexpr QPoint kDesignPosition{283, 123};
    static constexpr int kLongestName = 255;
    /// A settings file larger than this was not made by the game and is not read.
    static constexpr qint64 kLargestFile = 1024 * 1024;

    static inline const char* const kName = "txtName.Text";
    static inline const char* const kSound = "chkSound.Checked";
    static inline const char* const kTimed = "chkTimed.Checked";
    static inline const char* const kState = "Window.State";
    static inline const char* const kLeft = "Window.Left";
    static inline const char* const kTop = "Window.Top";
    static inline const char* const kLanguage = "Language";

    FormStorage(QWidget* form, QLineEdit* name, QCheckBox* sound, QCheckBox* timed);

    /// Writes each stored value that is present and well-formed into its
    /// control; anything else keeps the design value. A position off every
    /// screen falls back to the design position. A window that does not fit
    /// the screen there is moved just enough to fit it.
    void restore();
    /// Where a window's @p frame goes to lie inside @p available: where it is
    /// when it fits, otherwise moved just enough; one larger than the area keeps
    /// its top left inside it.
    static QPoint Fitted(const QRect& frame, const QRect& available);
    /// Moves @p window just enough to fit the available area of the screen it is on.
    static void FitOnScreen(QWidget* window);

    /// @return empty when saved, otherwise for the player what went wrong;
    ///         the previous settings are then kept whole.
    QString save();

    /// The id of the language chosen ("de" ...); empty when the player never chose one,
    /// and then nothing of it is stored.
    [[nodiscard]] const QString& language() const { return language_; }
    void setLanguage(const QString& id) { language_ = id; }

    /// Stores @p values beside the settings already there, all or nothing.
    /// Only a regular file (or a link to one) is replaced; anything else at
    /// the path is left as it is.
    static QString Write(const QList<std::pair<QString, QVariant>>& values);

    /// Where the settings are kept; empty where they are not a file (Windows).
    static QString FilePath();
    /// Empty when @p path holds nothing or settings the game may read and
    /// replace; otherwise, for the player, what is there instead (a FIFO, a
    /// device, a folder, a link to nothing, a file far too large), found
    /// without opening it.
    static QString NotSettings(const QString& path);

private:
    QWidget* form_;
    QLineEdit* name_;
    QCheckBox* sound_;
    QCheckBox* timed_;
    QString language_;
};
