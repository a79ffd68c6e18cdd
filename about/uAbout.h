#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

/// Name, version, description, rules and publisher, on three tabs.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* owner);
    ~TfrmAbout() override;

    /// "Version " and the build's version, e.g. "Version 1.0.0.22".
    static QString VersionText();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ShowColours();

    std::unique_ptr<Ui::TfrmAbout> ui;
};
