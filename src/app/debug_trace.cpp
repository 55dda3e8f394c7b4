/*
 * Collects start-up trace lines only while enabled. Each line goes either into a growing text that
 * is handed whole to the clipboard output, or into an in-memory log, and is then echoed.
 */
#include "app/debug_trace.h"

#include <cstdio>

namespace kiv {

DebugTrace::DebugTrace(Output clipboard, Output echo) : clipboard_(std::move(clipboard)), echo_(std::move(echo)) {}

void DebugTrace::AddDebug(const QString& text)
{
    if (!enabled_)
        return;
    if (clipboardTrace_) {
        // Lines are joined with CRLF, and the whole text so far is passed each time, so the
        // clipboard always holds every clipboard-phase line.
        traceText_ += text + QLatin1String("\r\n");
        if (clipboard_)
            clipboard_(traceText_);
    } else {
        log_.append(text);
    }
    if (echo_)
        echo_(text);
}

DebugTrace::Output DebugTrace::StandardErrorEcho()
{
    return [](const QString& line) {
        // Each echoed line is written as UTF-8 with a newline and flushed at once, so it is
        // visible even if start-up stops right after.
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    };
}

}  // namespace kiv
