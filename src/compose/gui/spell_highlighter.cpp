#include "compose/gui/spell_highlighter.h"

#include "compose/spell_checker.h"

namespace kiv {
namespace {

// Longer paragraphs are not underlined while typing: each key would check the whole of it
// again. The spelling dialog still checks them.
constexpr qsizetype kLongestUnderlinedBlock = 20'000;

}  // namespace

SpellHighlighter::SpellHighlighter(QTextDocument* document, const SpellChecker& checker)
    : QSyntaxHighlighter(document), checker_(checker)
{
}

void SpellHighlighter::SetQuoteText(const QString& quoteText)
{
    quoteText_ = quoteText;
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    if (text.size() > kLongestUnderlinedBlock)
        return;
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    for (const Misspelling& m : checker_.CheckLine(text, quoteText_))
        setFormat(int(m.position), int(m.length), wrong);
}

}  // namespace kiv
