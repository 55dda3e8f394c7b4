/*
 * Checks kiv::IniFile, an in-memory INI document that is read from text or a file, answers typed
 * reads with fallbacks, edits keys and sections in place and saves through an atomic write. The
 * tests compare ToLines output to show that comments, blank lines and unknown sections survive
 * edits, and that section and key names match without regard to case.
 */
#include "common/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kiv::IniFile;

TEST(IniFile, NamesCompareWithoutCaseAndQuotesAreStripped)
{
    // The quotes around QuoteChar's value are stripped, and the blanks around SMTP's key and value
    // are trimmed.
    const IniFile ini = IniFile::FromText("[Mail]\r\nQuoteChar=\">\"\r\nSMTP = mail.example.org \r\n");
    EXPECT_EQ(ini.ReadString("MAIL", "quotechar", "x"), ">");
    EXPECT_EQ(ini.ReadString("mail", "Smtp", "x"), "mail.example.org");
    EXPECT_EQ(ini.ReadString("Mail", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "SMTP", "fallback"), "fallback");
}

TEST(IniFile, IntegersAndBooleansFallBackToTheirDefaults)
{
    const IniFile ini = IniFile::FromText("[S]\nA=12\nB=abc\nC= -3 \nD=0x800000\nE=\nF=1\nG=0\nH=2\n");
    const struct {
        const char* key;
        int expected;
    } integers[] = {{"A", 12}, {"B", 7}, {"C", -3}, {"D", 0x800000}, {"E", 7}, {"Missing", 7}};
    for (const auto& c : integers)
        EXPECT_EQ(ini.ReadInteger("S", c.key, 7), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("S", "F", false));
    EXPECT_FALSE(ini.ReadBool("S", "G", true));
    // 2 reads as true like 1, and B, which is not a number, returns the default true it was given.
    EXPECT_TRUE(ini.ReadBool("S", "H", false));
    EXPECT_TRUE(ini.ReadBool("S", "B", true));
}

TEST(IniFile, WritesBooleansAsDigitsAndKeepsUnknownContent)
{
    IniFile ini = IniFile::FromText("; a comment\r\n[Other]\r\nKeep=me\r\n\r\n[Mail]\r\nOld=1\r\n");
    ini.WriteBool("Mail", "AutoCheck", true);
    // Writing "old" in "mail" updates Old in place and keeps its spelling. A new key goes to the
    // end of its section, and a new section goes to the end of the file.
    ini.WriteBool("mail", "old", false);
    ini.WriteInteger("New", "Count", 42);
    EXPECT_EQ(ini.ToLines(), (QStringList{"; a comment", "[Other]", "Keep=me", "", "[Mail]", "Old=0", "AutoCheck=1",
                                          "[New]", "Count=42"}));
}

TEST(IniFile, ValuesStayOnOneLine)
{
    IniFile ini;
    // Line breaks inside the value must not let it start a section of its own once the text is
    // parsed again.
    ini.WriteString("S", "K", "one\r\n[Injected]\nX=1");
    EXPECT_FALSE(IniFile::FromText(ini.ToLines().join("\r\n")).SectionExists("Injected"));
}

TEST(IniFile, SaveIsAtomicCrLfAndRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("test.ini");
    IniFile ini;
    ini.WriteString("Mail", "Name", "Zoë");
    ini.WriteString("Mail", "Second", "2");
    QString error;
    ASSERT_TRUE(ini.Save(path, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must have CR LF line ends and the UTF-8 bytes for ë.
    EXPECT_EQ(file.readAll(), QByteArray("[Mail]\r\nName=Zo\xc3\xab\r\nSecond=2\r\n"));
    // The group and other bits (0x0077) must all be clear, as the permissions passed to Save ask.
    EXPECT_EQ(file.permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(IniFile::Load(path).ToLines(), ini.ToLines());
    // No temporary file may be left beside the saved one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

TEST(IniFile, MissingFileIsEmptyAndLegacyBytesReadAsWindows1252)
{
    QTemporaryDir dir;
    EXPECT_TRUE(IniFile::Load(dir.filePath("none.ini")).Sections().isEmpty());
    QFile file(dir.filePath("legacy.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0xE9 and 0x80 are not valid UTF-8 here, so the reader falls back to Windows-1252, where they
    // are é and €.
    file.write("[S]\r\nName=Caf\xe9 \x80\r\n");
    file.close();
    EXPECT_EQ(IniFile::Load(file.fileName()).ReadString("S", "Name", ""), QString::fromUtf8("Café €"));
}

TEST(IniFile, EraseAndDelete)
{
    IniFile ini = IniFile::FromText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Both calls match names without regard to case.
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    EXPECT_EQ(ini.Sections(), QStringList{"A"});
    EXPECT_EQ(ini.Keys("A"), QStringList{"y"});
    EXPECT_FALSE(ini.ValueExists("A", "x"));
}

TEST(IniFile, KeepSectionsOrdersRenamesAddsAndDrops)
{
    IniFile ini = IniFile::FromText("; note\r\n[A]\r\nx=1\r\n; kept\r\n[b]\r\ny=2\r\n[C]\r\nz=3\r\n");
    // Sections come out in list order with the list's spelling: [b] becomes [B], "a" renames [A],
    // the repeated "A" is ignored, "new" is added empty and [C] is dropped. The comment before the
    // first section stays on top, while the one inside [A] moves with that section.
    ini.KeepSections({"B", "new", "a", "A"});
    EXPECT_EQ(ini.ToLines(), (QStringList{"; note", "[B]", "y=2", "[new]", "[a]", "x=1", "; kept"}));
    EXPECT_EQ(ini.ReadString("NEW", "x", "none"), "none");
    // The renamed section is still found without regard to case.
    ini.WriteString("b", "y", "3");
    EXPECT_EQ(ini.ReadString("B", "y", ""), "3");
}
