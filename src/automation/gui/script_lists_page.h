#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace kiv {

class ScriptListGroup;

// The page "Scripts": the scripts run on incoming and on outgoing mail, the line that runs a
// script on the selected messages now, and the way to the options of automatic scripts.
class ScriptListsPage : public QWidget {
    Q_OBJECT
public:
    explicit ScriptListsPage(QWidget* parent = nullptr);

    ScriptListGroup& incoming() const { return *incoming_; }
    ScriptListGroup& outgoing() const { return *outgoing_; }
    QString runName() const;
    void SetNames(const QStringList& names);
    // "&Now" is off while a script runs.
    void SetRunning(bool running);

Q_SIGNALS:
    void setupRequested(const QString& name);
    void runNowRequested(const QString& name);
    void configureRequested();

private:
    ScriptListGroup* incoming_;
    ScriptListGroup* outgoing_;
    QComboBox* run_;
    QPushButton* now_;
};

}  // namespace kiv
