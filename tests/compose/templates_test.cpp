/*
 * Tests template files and text-file names for composing. ParseTemplate reads directive lines up
 * to a "%body%" line and keeps everything after it as body. TemplateBytes and SaveTemplate write
 * the CRLF-terminated UTF-8 form. The name checks guard saving and listing in a folder.
 * PlanTemplateInsertion reads a template from disk and works out, against a TemplateTarget and a
 * PlaceholderContext, which fields to clear or fill and what expanded body text to insert.
 */
#include "compose/named_text_files.h"
#include "compose/template_file.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kiv {
namespace {

// Returns "<missing>" for an unreadable file so that a comparison fails visibly instead of
// matching an empty expectation.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A directive is found case-insensitively anywhere in its line, and the text before it is dropped
// ("Copy: %CC%:d@x" gives cc "d@x"). Only the first directive on a line counts, so the subject
// keeps a literal "%to%:". The value keeps its leading blank. A non-directive line before the body
// line is ignored, and everything after the body line is kept verbatim, directives included.
TEST(TemplateFileTest, ReadsDirectivesUpToTheBodyLine)
{
    const TemplateFile file = ParseTemplate(test::Lines({"%To%: a@x, b@y", "%to%:c@z", "Copy: %CC%:d@x", "%bcc%:e@x",
                                                   "%subject%:Weekly %to%: report", "%account%:Work",
                                                   "%sig%:Short", "%HTML%", "ignored line", "%body%", "%bcc%:kept",
                                                   "<b>%fullname%</b>", ""}));
    EXPECT_EQ(file.to, test::Lines({" a@x, b@y", "c@z"}));
    EXPECT_EQ(file.cc, test::Lines({"d@x"}));
    EXPECT_EQ(file.bcc, test::Lines({"e@x"}));
    EXPECT_EQ(file.subject, QStringLiteral("Weekly %to%: report"));
    EXPECT_EQ(file.account, QStringLiteral("Work"));
    EXPECT_EQ(file.signature, QStringLiteral("Short"));
    EXPECT_TRUE(file.html);
    EXPECT_EQ(file.body, test::Lines({"%bcc%:kept", "<b>%fullname%</b>", ""}));
}

// Without a lowercase "%body%" line the directives are not applied and every line is body. The
// uppercase "%BODY%" in the first list is not taken as the body line.
TEST(TemplateFileTest, AFileWithoutTheBodyLineIsAllBody)
{
    for (const QStringList& lines :
         {test::Lines({"%to%:a@x", "Hello", "%BODY%"}), test::Lines({}), test::Lines({"%html%"})}) {
        const TemplateFile file = ParseTemplate(lines);
        EXPECT_EQ(file.body, lines);
        EXPECT_TRUE(file.to.isEmpty());
        EXPECT_FALSE(file.html);
        EXPECT_FALSE(file.subject);
    }
}

// Address fields are split into lines, trimmed and joined with ", ", and empty lines are dropped.
// The blank cc field writes no line at all. In the subject, CR and LF each become a space, so an
// embedded "%bcc%:" cannot start a line of its own. An empty signature gives no "%sig%" line.
TEST(TemplateFileTest, WritesTheSavedFormByteForByte)
{
    const TemplateContent content{QStringLiteral("a@x\n\n  \"Doe, J\" <j@y>  \n"),
                                  QStringLiteral("  \n "),
                                  QStringLiteral("c@z"),
                                  QStringLiteral("Grüße\r\n%bcc%:evil@x"),
                                  QStringLiteral("Work"),
                                  QString(),
                                  true,
                                  QStringLiteral("<p>Hi</p>\n<p>%fullname%</p>")};
    EXPECT_EQ(TemplateBytes(content),
              QByteArray("%to%:a@x, \"Doe, J\" <j@y>\r\n"
                         "%bcc%:c@z\r\n"
                         "%subject%:Gr\xc3\xbc\xc3\x9f"
                         "e  %bcc%:evil@x\r\n"
                         "%account%:Work\r\n"
                         "%html%\r\n"
                         "%body%\r\n"
                         "<p>Hi</p>\r\n"
                         "<p>%fullname%</p>\r\n"));

    // Only non-empty fields produce directive lines, and every body line, including the last, ends
    // with CRLF.
    const TemplateContent plain{{}, {}, {}, {}, {}, QStringLiteral("Short"), false, QStringLiteral("Line 1\nLine 2")};
    EXPECT_EQ(TemplateBytes(plain), QByteArray("%sig%:Short\r\n%body%\r\nLine 1\r\nLine 2\r\n"));
}

TEST(TemplateFileTest, ASavedTemplateReadsBackAsItWasWritten)
{
    QTemporaryDir dir;
    const TemplateContent content{QStringLiteral("a@x"), {}, {}, QStringLiteral("Report"), QStringLiteral("Work"),
                                  QStringLiteral("Short"), false, QStringLiteral("Dear %to%,\n\nregards")};
    // SaveTemplate writes "<name>.txt" into the folder, and its bytes equal TemplateBytes for the
    // same content.
    ASSERT_TRUE(SaveTemplate(dir.path(), QStringLiteral("Weekly"), content));
    const QString path = dir.filePath(QStringLiteral("Weekly.txt"));
    EXPECT_EQ(FileBytes(path), TemplateBytes(content));

    const std::optional<TemplateFile> file = ReadTemplateFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->to, test::Lines({"a@x"}));
    EXPECT_EQ(file->subject, content.subject);
    EXPECT_EQ(file->account, content.account);
    EXPECT_EQ(file->signature, content.signature);
    EXPECT_FALSE(file->html);
    EXPECT_EQ(file->body, test::Lines({"Dear %to%,", "", "regards"}));
    // A missing file gives an empty optional rather than an empty template.
    EXPECT_FALSE(ReadTemplateFile(dir.filePath(QStringLiteral("none.txt"))));
}

TEST(TextFileNameTest, RefusesSeparatorsDotsAndReservedCharacters)
{
    for (const char* name : {"Weekly", "Reply - short", "é 1.2"})
        EXPECT_TRUE(IsValidTextFileName(QString::fromUtf8(name))) << name;
    // Rejected names: empty, blank, path separators, any "..", the characters listed in
    // InvalidFileNameText, and control characters such as tab and newline. A single dot, as in "é
    // 1.2", is allowed.
    for (const char* name : {"", "  ", "a/b", "a\\b", "..", "a..b", "c:x", "a*", "a?", "a\"b", "<a", "a>", "a|b",
                             "tab\there", "line\nend"})
        EXPECT_FALSE(IsValidTextFileName(QString::fromUtf8(name))) << name;
    EXPECT_EQ(InvalidFileNameText(), QStringLiteral("Invalid filename! Cannot use \\/:*?\"<>|"));
}

TEST(TextFileNameTest, SavingChecksTheNameAndAsksBeforeOverwriting)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Templates"));
    EXPECT_EQ(CheckTemplateName(folder, QStringLiteral("../x")), TemplateSaveCheck::InvalidName);
    EXPECT_EQ(CheckTemplateName(folder, QStringLiteral("Weekly")), TemplateSaveCheck::New);
    // The Templates subfolder did not exist before this call, and SaveTemplate still succeeds.
    ASSERT_TRUE(SaveTemplate(folder, QStringLiteral("Weekly"), {}));
    EXPECT_EQ(CheckTemplateName(folder, QStringLiteral("Weekly")), TemplateSaveCheck::Exists);

    QString error;
    // An invalid name fills the error text and writes nothing, as the folder listing after it
    // shows.
    EXPECT_FALSE(SaveTemplate(folder, QStringLiteral("..\\..\\evil"), {}, &error));
    EXPECT_EQ(error, InvalidFileNameText());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Weekly.txt")});
}

TEST(TextFileNameTest, ListsTheTextFilesOfAFolder)
{
    QTemporaryDir dir;
    // Each entry probes one rule. The extension is matched case-insensitively. Only a final ".txt"
    // counts. Base names that would fail IsValidTextFileName (empty, blank, containing "..") are
    // left out, and so is a directory named like a text file.
    for (const char* name : {"b.txt", "A.TXT", "c.doc", ".txt", "notes.txt.bak", "x..y.txt", " .txt"})
        ASSERT_TRUE(test::WriteFile(dir.filePath(QString::fromLatin1(name)), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.txt")));
    // Names come back without the extension, in sorted order.
    EXPECT_EQ(ListTextFileNames(dir.path()), test::Lines({"A", "b"}));
    EXPECT_TRUE(ListTextFileNames(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

class TemplateInsertionTest : public ::testing::Test {
protected:
    // The target starts on account Home, knows the accounts Home and Work and only the signature
    // Short, and has sender Bob. The fixed context supplies the placeholder values, such as the
    // full name.
    void SetUp() override
    {
        context_ = test::FixedContext(dir_.path());
        target_.account = QStringLiteral("Home");
        target_.accountNames = test::Lines({"Home", "Work"});
        target_.signatureNames = test::Lines({"Short"});
        target_.sender = QStringLiteral("Bob");
    }

    // Each call rewrites the same t.txt, so one fixture can plan several insertions in turn.
    std::optional<TemplateInsertion> Insert(const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("t.txt"));
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return PlanTemplateInsertion(path, target_, context_);
    }

    QTemporaryDir dir_;
    PlaceholderContext context_;
    TemplateTarget target_;
};

TEST_F(TemplateInsertionTest, AppliesTheDirectivesAndExpandsTheBodyForTheChosenAccount)
{
    // "%account%:work" is matched against accountNames case-insensitively and reported as "Work".
    // "%sig%:Long" is not in signatureNames, so no signature is set. The body's CRLFs become "\n",
    // and the last line break leaves the empty line before it in place.
    const auto insertion = Insert("%to%:a@x\r\n%subject%:Hi\r\n%account%:work\r\n%sig%:Long\r\n%body%\r\n"
                                  "Dear %sender%,\r\n%fullname%\r\n\r\n");
    ASSERT_TRUE(insertion);
    EXPECT_TRUE(insertion->clearAddressFields);
    EXPECT_TRUE(insertion->clearEditor);
    EXPECT_EQ(insertion->to, test::Lines({"a@x"}));
    EXPECT_EQ(insertion->subject, QStringLiteral("Hi"));
    EXPECT_EQ(insertion->account, QStringLiteral("Work"));
    EXPECT_FALSE(insertion->signature);  // not in the list: ignored
    EXPECT_FALSE(insertion->html);
    EXPECT_EQ(insertion->body, QStringLiteral("Dear Bob,\nAnn Lee\n"));
}

TEST_F(TemplateInsertionTest, KeptFieldsLeaveTheDirectivesUnapplied)
{
    // With the fields and body kept, nothing is cleared and the directives are not applied, but
    // the html flag is still taken from the file. "%account%" in the body then expands to the
    // target's current account, Home.
    target_.fieldsKept = true;
    target_.bodyKept = true;
    const auto insertion = Insert("%to%:a@x\r\n%account%:Work\r\n%html%\r\n%body%\r\n<b>%account%</b>\r\n");
    ASSERT_TRUE(insertion);
    EXPECT_FALSE(insertion->clearAddressFields);
    EXPECT_FALSE(insertion->clearEditor);
    EXPECT_TRUE(insertion->to.isEmpty());
    EXPECT_FALSE(insertion->account);
    EXPECT_TRUE(insertion->html);
    EXPECT_EQ(insertion->body, QStringLiteral("<b>Home</b>"));
}

TEST_F(TemplateInsertionTest, ATemplateWithoutBodyLineReplacesTheTextAndEmptiesTheFields)
{
    // A file without a body line clears the fields and the editor but fills no field. The whole
    // file, with its "%cc%" line, becomes the body, and the final line break adds no empty line.
    const auto insertion = Insert("%cc%:a@x\r\nplain text\r\n");
    ASSERT_TRUE(insertion);
    EXPECT_TRUE(insertion->clearAddressFields);
    EXPECT_TRUE(insertion->clearEditor);
    EXPECT_TRUE(insertion->cc.isEmpty());
    EXPECT_EQ(insertion->body, QStringLiteral("%cc%:a@x\nplain text"));
    EXPECT_FALSE(PlanTemplateInsertion(dir_.filePath(QStringLiteral("none.txt")), target_, context_));
}

}  // namespace
}  // namespace kiv
