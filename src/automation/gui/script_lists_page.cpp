/*
 * The "Scripts" page: a list group for incoming and one for outgoing mail, a line with a box of
 * script names and "&Now", and the button for automatic script options. It does no work itself;
 * setup requests from either group, "&Now" and the configure button all leave as its own signals
 * for the owner to act on.
 */
#include "automation/gui/script_lists_page.h"

#include "automation/gui/script_list_group.h"
#include "automation/gui/script_name_boxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv {

ScriptListsPage::ScriptListsPage(QWidget* parent)
    : QWidget(parent),
      incoming_(new ScriptListGroup({QStringLiteral("Run on incoming mail: "), QStringLiteral("&Add:"),
                                     QStringLiteral("&Remove"), QStringLiteral("&Setup...")},
                                    QStringLiteral("Incoming"), this)),
      outgoing_(new ScriptListGroup({QStringLiteral("Run on outgoing mail: "), QStringLiteral("A&dd:"),
                                     QStringLiteral("Re&move"), QStringLiteral("Se&tup...")},
                                    QStringLiteral("Outgoing"), this)),
      run_(new QComboBox(this)), now_(new QPushButton(QStringLiteral("&Now"), this))
{
    run_->setObjectName(QStringLiteral("RunChoice"));
    now_->setObjectName(QStringLiteral("RunNow"));
    auto* runLabel = new QLabel(QStringLiteral("R&un"), this);
    runLabel->setBuddy(run_);
    auto* configure = new QPushButton(QStringLiteral("&Configure Auto Script creation..."), this);
    configure->setObjectName(QStringLiteral("Configure"));

    auto* runLine = new QHBoxLayout;
    runLine->addWidget(runLabel);
    runLine->addWidget(run_, 1);
    runLine->addWidget(new QLabel(QStringLiteral("script on selected messages"), this));
    runLine->addWidget(now_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(incoming_, 1);
    layout->addWidget(outgoing_, 1);
    layout->addLayout(runLine);
    layout->addWidget(configure, 0, Qt::AlignLeft);

    // Both groups send through the same signal, so the receiver cannot tell which list asked.
    for (ScriptListGroup* group : {incoming_, outgoing_})
        connect(group, &ScriptListGroup::setupRequested, this, &ScriptListsPage::setupRequested);
    // Sends the box's current text, which is empty while the box has no names.
    connect(now_, &QPushButton::clicked, this, [this] { Q_EMIT runNowRequested(runName()); });
    connect(configure, &QPushButton::clicked, this, &ScriptListsPage::configureRequested);
}

QString ScriptListsPage::runName() const { return run_->currentText(); }

void ScriptListsPage::SetNames(const QStringList& names)
{
    incoming_->SetNames(names);
    outgoing_->SetNames(names);
    // The box is not editable, so FillNames keeps the old name only if it is still listed;
    // otherwise the first name is picked so "&Now" has one whenever names exist.
    FillNames(*run_, names);
    if (run_->currentIndex() < 0)
        run_->setCurrentIndex(0);
}

void ScriptListsPage::SetRunning(bool running) { now_->setEnabled(!running); }

}  // namespace kiv
