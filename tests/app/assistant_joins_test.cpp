// Assistants made from address book entries dropped on the mailbox tree, and what the
// assistant windows are offered, as the program joins them.
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/assistant_joins.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/gui/program_scripts.h"
#include "app/mail_data_root.h"
#include "app/running_program.h"
#include "app/start_up.h"
#include "automation/filters_file.h"
#include "store/address_entry_drag.h"
#include "store/gui/frm_mailboxes.h"
#include "store/gui/mailbox_tree_model.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Dropped entries make an incoming and an outgoing assistant that copy; mark 2 is renamed.
class AssistantJoinsTest : public test::RunningProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::BuildMailDataRoot(
            root, "[DragAndDrop]\r\nAutoCopy=1\r\nAutoOut=1\r\n[Marks]\r\nDesc2=Later\r\n"));
        // Two accounts, which ProgramFilterChoices must list in this order.
        ASSERT_TRUE(test::WriteFile(root + "accounts.ini", "[Home]\r\nEmail=me@home.example\r\n"
                                                           "[Work]\r\nEmail=me@work.example\r\n"));
        // Started only after the files are written, so the program reads them.
        Start();
    }
};

TEST_F(AssistantJoinsTest, DroppedEntryMakesAssistantsAndTellsTheUser)
{
    auto* tree = window.findChild<TFrmMailboxes*>();
    ASSERT_NE(tree, nullptr);
    QMimeData data;
    data.setData(kAddressEntryMimeType, AddressEntryDragText({"Bob", "bob@example.com"}));
    // Row and column -1 with an invalid parent drop the entry onto the tree's root rather than
    // onto a mailbox.
    ASSERT_TRUE(tree->model().dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    // Lets queued work from the drop finish before the files are read.
    QCoreApplication::processEvents();

    const FiltersFile file = LoadFilters(root + "filters.ini");
    QFile written(root + "filters.ini");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file is printed with any failure below.
    SCOPED_TRACE(written.readAll().toStdString());
    // As the settings ask: an incoming assistant on From and an outgoing one on To, both with
    // "copy" and the entry's name "Bob".
    EXPECT_EQ(file.incoming, (std::vector<TFilter>{{"bob@example.com", "From", "copy", "Bob", "", false, false}}));
    EXPECT_EQ(file.outgoing, (std::vector<TFilter>{{"bob@example.com", "To", "copy", "Bob", "", false, false}}));
    // The running program's lists already hold the new incoming assistant, without a reload.
    EXPECT_EQ(parts->scripts().assistants().lists().list(true), file.incoming);
    // The mailbox file for the entry's name is created too.
    EXPECT_TRUE(QFileInfo::exists(startUp->paths().mail + "Bob.mbx"));
    const QLabel* notice = window.findChild<QLabel*>("NoticeText");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Assistant created for \"bob@example.com\"\n- press F4 for details");
}

TEST_F(AssistantJoinsTest, ChoicesComeFromTheProgramsFiles)
{
    // Written after start; the choices still list it, by its name without ".kiv", so they are read
    // from the folder when asked for.
    ASSERT_TRUE(test::WriteFile(startUp->paths().scripts + "Archive.kiv", "stop\r\n"));
    const FilterChoices choices = ProgramFilterChoices(window, *startUp);
    EXPECT_EQ(choices.accounts(), (QStringList{"Home", "Work"}));
    // Mark 2 shows the ini's "Later" among the other marks.
    EXPECT_EQ(choices.marks().mid(0, 3), (QStringList{"Reply", "Later", "Trash later"}));
    EXPECT_EQ(choices.marks().size(), 8);
    EXPECT_EQ(choices.mailboxes().mid(0, 4), (QStringList{"In", "Out", "Draft", "Sent"}));
    EXPECT_EQ(choices.scripts(), QStringList{"Archive"});
}

}  // namespace
