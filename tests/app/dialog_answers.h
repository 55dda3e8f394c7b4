#pragma once

#include <QApplication>
#include <QTimer>

namespace kiv::test {

// Answers the next modal dialog of the given type as soon as it shows.
template <typename Dialog, typename Answer>
void AnswerNextDialog(Answer answer)
{
    QTimer::singleShot(10, [answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            AnswerNextDialog<Dialog>(answer);
    });
}

}  // namespace kiv::test
