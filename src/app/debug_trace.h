#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kiv {

// The start-up trace. Lines are produced only in debug mode. During the clipboard trace
// (the early start-up phase) each line is added to the trace text and the whole text is put
// on the clipboard, so that a start that hangs or crashes leaves its trace behind; other
// lines go to the debug log. In debug mode every line is also echoed (to stderr).
class DebugTrace {
public:
    using Output = std::function<void(const QString&)>;

    // `clipboard` receives the whole trace text; `echo` each line. Either may be empty.
    explicit DebugTrace(Output clipboard = {}, Output echo = StandardErrorEcho());

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void SetClipboardTrace(bool on) { clipboardTrace_ = on; }
    void ClearTraceText() { traceText_.clear(); }

    void AddDebug(const QString& text);

    const QStringList& log() const { return log_; }

    static Output StandardErrorEcho();

private:
    bool enabled_ = false;
    bool clipboardTrace_ = false;
    QString traceText_;
    QStringList log_;
    Output clipboard_;
    Output echo_;
};

}  // namespace kiv
