#pragma once

#include "store/gui/index_window.h"

#include <QObject>

namespace kiv {

class StartUp;
class TFrmMain;

// The message list's junk items: the subject or the sender of the message of a row joins its
// junk list, and the script that reads the list joins the incoming scripts (MakeScript). A
// notice tells when the script was made, or that there was nothing to add.
class JunkItems : public QObject {
    Q_OBJECT
public:
    JunkItems(TFrmMain& window, StartUp& startUp, TFrmIndex& list, QObject* parent);

    void TrashSimilarMessages(int row, TrashSimilar similar);

Q_SIGNALS:
    // A junk list or the incoming scripts changed: the scripts window shows them anew.
    void scriptListsChanged();

private:
    TFrmMain& window_;
    StartUp& startUp_;
};

}  // namespace kiv
