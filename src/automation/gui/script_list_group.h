#pragma once

#include <QGroupBox>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace kiv {

// One list of scripts run on every message of a direction, with the box of names to add from
// and the buttons that edit the list.
class ScriptListGroup : public QGroupBox {
    Q_OBJECT
public:
    struct Captions {
        QString title;
        QString add;
        QString remove;
        QString setup;
    };
    // `objectPrefix` names the children ("Incoming" gives "IncomingList", "IncomingAdd", …).
    ScriptListGroup(const Captions& captions, const QString& objectPrefix, QWidget* parent = nullptr);

    QStringList entries() const;
    void SetEntries(const QStringList& names);
    void SetNames(const QStringList& names);

    // Appends the trimmed text of the box of names, when there is one.
    void Add();
    void RemoveSelected();
    // Each selected entry moves one place up (-1) or down (+1); one at the end stays, and so
    // do the selected entries packed against it.
    void MoveSelected(int step);
    // The only selected entry, else the trimmed text of the box of names.
    QString SetupName() const;

Q_SIGNALS:
    // "&Setup..." or a double click, for a name that is not blank.
    void setupRequested(const QString& name);

private:
    void RequestSetup();

    QListWidget* list_;
    QComboBox* choice_;
};

}  // namespace kiv
