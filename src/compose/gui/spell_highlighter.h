#pragma once

#include <QSyntaxHighlighter>

namespace kiv {

class SpellChecker;

// Underlines the words the checker does not know while the user types; quoted lines stay
// as they are.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    SpellHighlighter(QTextDocument* document, const SpellChecker& checker);

    void SetQuoteText(const QString& quoteText);

protected:
    void highlightBlock(const QString& text) override;

private:
    const SpellChecker& checker_;
    QString quoteText_;
};

}  // namespace kiv
