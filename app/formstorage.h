#pragma once

#include <QObject>
#include <QList>
#include <QPoint>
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

    static inline const char* const kName = "txtName.Text";
    static inline const char* const kSound = "chkSound.Checked";
    static inline const char* const kTimed = "chkTimed.Checked";
    static inline const char* const kState = "Window.State";
    static inline const char* const kLeft = "Window.Left";
    static inline const char* const kTop = "Window.Top";

    FormStorage(QWidget* form, QLineEdit* name, QCheckBox* sound, QCheckBox* timed);

    /// Writes each stored value that is present and well-formed into its
    /// control; anything else keeps the design value. A position off every
    /// screen falls back to the design position.
    void restore();
    /// @return empty when saved, otherwise for the player what went wrong;
    ///         the previous settings are then kept whole.
    QString save();

    /// Stores @p values beside the settings already there, all or nothing.
    static QString Write(const QList<std::pair<QString, QVariant>>& values);

private:
    QWidget* form_;
    QLineEdit* name_;
    QCheckBox* sound_;
    QCheckBox* timed_;
};
