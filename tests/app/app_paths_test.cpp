/*
 * Checks how AppPaths lays out its folders under a data root and moves them with the settings, and
 * how an address book name becomes a file path.
 */
#include "app/app_paths.h"
#include "app/settings.h"

#include <gtest/gtest.h>

using kiv::AppPaths;

TEST(AppPaths, FoldersFollowTheSettings)
{
    AppPaths paths = AppPaths::Defaults("/data/kiv");
    EXPECT_EQ(paths.mail, "/data/kiv/Mail/");
    EXPECT_EQ(paths.settingsFile(), "/data/kiv/kivmail.ini");
    kiv::Settings settings;
    settings.program.mailPath = "Stores\\Mail";
    settings.mail.attachPath = "/srv/attach";
    paths.ApplySettings(settings);
    // The relative "Stores\\Mail" is joined to the root with "/" and a trailing slash; the
    // absolute attach path is kept; help is untouched.
    EXPECT_EQ(paths.mail, "/data/kiv/Stores/Mail/");
    EXPECT_EQ(paths.attach, "/srv/attach/");
    EXPECT_EQ(paths.help, "/data/kiv/Help/");
}

TEST(AppPaths, CurrentAddressBook)
{
    const AppPaths paths = AppPaths::Defaults("/data/kiv/");
    // A bare name goes into the Address folder, a relative path with a folder goes under the root,
    // an absolute path stays as it is.
    EXPECT_EQ(paths.AddressBookFile("address.ini"), "/data/kiv/Address/address.ini");
    EXPECT_EQ(paths.AddressBookFile("Books\\friends.ini"), "/data/kiv/Books/friends.ini");
    EXPECT_EQ(paths.AddressBookFile("/home/me/book.ini"), "/home/me/book.ini");
}
