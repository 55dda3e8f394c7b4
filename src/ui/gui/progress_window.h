#pragma once

#include "store/store_ui.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>


class QLabel;
class QProgressBar;
class QTimer;
class QWidget;

namespace kiv {

// The mail store's window pieces: the password and attachment questions, error boxes and a
// progress window with a Stop button. The progress window shows only once a piece of work has
// taken longer than half a second, so quick work never flashes it.
class ProgressWindow : public StoreUi {
public:
    // `clock` gives milliseconds from any fixed start; tests pass their own.
    explicit ProgressWindow(QWidget* parent, std::function<qint64()> clock = {});
    ~ProgressWindow() override;

    std::optional<QString> AskPassword(const QString& caption) override;
    AttachmentAnswer AskDeleteAttachment(const QString& fileName) override;
    void ShowError(const QString& text) override;
    bool ShowProgress(const QString& text, qint64 done, qint64 total) override;

    static constexpr qint64 kShowAfterMs = 500;

    // The progress dialog once it has been made (for tests); nothing before.
    QDialog* dialog() const { return dialog_; }

private:
    void BeginWork();
    void EndWork();
    void MakeDialog();
    void Update(const QString& text, qint64 done, qint64 total);

    QWidget* parent_;
    std::function<qint64()> clock_;
    QPointer<QDialog> dialog_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* idle_ = nullptr;
    bool working_ = false;
    bool inReport_ = false;
    bool stopped_ = false;
    qint64 startedAt_ = 0;
};

}  // namespace kiv
