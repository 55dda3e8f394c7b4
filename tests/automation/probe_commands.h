#pragma once

// Words the engine tests add to the language to cause what other commands cause in real
// scripts: a run-time error, a change to "%message", an abort, a wait; and a look at "%message".

#include "automation/script_run.h"
#include "transfer/prepare_queued.h"

#include <array>

namespace kiv::test {

// probeerror CODE TEXT
inline void ProbeError(ScriptRun& run, const ScriptParams& params)
{
    run.SetError(run.GetValue(params.value(0)).toInt(), run.GetValue(params.value(1)));
}

// probesubject TEXT: the subject of "%message".
inline void ProbeSubject(ScriptRun& run, const ScriptParams& params)
{
    run.CreateMsg(QStringLiteral("%message")).Subject = run.GetValue(params.value(0));
}

// probeshow: a message box with the subject, status letters and blind copies of "%message";
// $subject := the subject.
inline void ProbeShow(ScriptRun& run, const ScriptParams&)
{
    const TmsMessage& message = run.CreateMsg(QStringLiteral("%message"));
    QStringList bcc;
    for (qsizetype i = 0; i < message.BCC.Count(); ++i)
        bcc.append(message.BCC.Items(i).Address);
    run.DirectSet(QStringLiteral("$subject"), message.Subject);
    run.host().MessageBox(message.Subject + u'|' + StatusLetters(message) + u'|' + bcc.join(u','), false);
}

// probeabort: as a cancelled input box.
inline void ProbeAbort(ScriptRun& run, const ScriptParams&) { run.abort = true; }

// probewait MS: as `wait`.
inline void ProbeWait(ScriptRun& run, const ScriptParams& params)
{
    run.waitUntil = QDeadlineTimer(run.GetValue(params.value(0)).toInt());
}

inline constexpr std::array kProbes{
    ScriptCommand{"probeerror", &ProbeError},   ScriptCommand{"probesubject", &ProbeSubject},
    ScriptCommand{"probeabort", &ProbeAbort},
    ScriptCommand{"probewait", &ProbeWait},     ScriptCommand{"probeshow", &ProbeShow},
};

}  // namespace kiv::test
