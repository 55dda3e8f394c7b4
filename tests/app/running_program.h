#pragma once

#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/start_up.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace kiv::test {

// The whole program on a data root of its own: the main window, its start-up and the parts
// around it. A test builds the data root in `root`, then calls Start.
class RunningProgram : public ::testing::Test {
protected:
    RunningProgram() { mailer.prompt = false; }

    void Start(const QStringList& params = {})
    {
        startUp = std::make_unique<StartUp>(window, mailer, trace, root, params);
        window.Attach(startUp.get());
        parts = std::make_unique<ProgramParts>(window, *startUp);
        ASSERT_TRUE(startUp->Start());
    }

    void TearDown() override { window.Attach(nullptr); }

    QTemporaryDir dir;
    QString root = dir.path() + "/";
    FakeMailProgram mailer;
    DebugTrace trace{{}, {}};
    TFrmMain window;
    std::unique_ptr<StartUp> startUp;
    std::unique_ptr<ProgramParts> parts;
};

}  // namespace kiv::test
